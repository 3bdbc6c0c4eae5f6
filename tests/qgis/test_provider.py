"""VESK's Processing provider in a headless QGIS: each algorithm's output layer equals
what vesk-cli writes of the same layer, a selection runs on its features alone, an
unsaved edit is part of the run, and the result comes styled in quantile classes.

    QT_QPA_PLATFORM=offscreen /usr/bin/python3 tests/qgis/test_provider.py VESK_CLI PEERS [PNG]

PNG, when given, receives the styled result rendered by QGIS."""

import math
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "qgis"))
sys.path.insert(0, "/usr/share/qgis/python/plugins")

from qgis.core import (  # noqa: E402
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsFeature,
    QgsGeometry,
    QgsGraduatedSymbolRenderer,
    QgsMapRendererParallelJob,
    QgsMapSettings,
    QgsPointXY,
    QgsProcessingContext,
    QgsProcessingFeatureSourceDefinition,
    QgsProcessingFeedback,
    QgsProject,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QSize  # noqa: E402
from qgis.PyQt.QtGui import QColor  # noqa: E402

CLI = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "vesk-cli"
PEERS = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "..", "..", "shared", "peers")
if not os.path.exists(os.path.join(PEERS, "barnsbury-1100.txt")):
    print("test_provider.py: the peers' maps are not in {}; skipped".format(PEERS))
    sys.exit(0)
PICTURE = sys.argv[3] if len(sys.argv) > 3 else None
os.environ["VESK_CLI"] = CLI

app = QgsApplication([], False)
app.initQgis()
import processing  # noqa: E402
from processing.core.Processing import Processing  # noqa: E402

Processing.initialize()
from vesk_processing.vesk_plugin import VeskPlugin  # noqa: E402

plugin = VeskPlugin()
plugin.initProcessing()


def barnsbury_layer():
    """Barnsbury-1100 as a memory layer on the British grid: a layer only QGIS holds."""
    layer = QgsVectorLayer("LineString?crs=EPSG:27700&field=Name:string", "barnsbury", "memory")
    features = []
    with open(os.path.join(PEERS, "barnsbury-1100.txt")) as records:
        for record in records:
            fields = record.strip().split(",")
            if len(fields) != 5:
                continue
            x1, y1, x2, y2 = map(float, fields[1:])
            feature = QgsFeature(layer.fields())
            feature.setGeometry(QgsGeometry.fromPolylineXY([QgsPointXY(x1, y1), QgsPointXY(x2, y2)]))
            feature.setAttributes(["line " + fields[0]])
            features.append(feature)
    layer.dataProvider().addFeatures(features)
    return layer


def features_of(path):
    layer = QgsVectorLayer(path, "out", "ogr")
    assert layer.isValid(), path
    names = [f.name() for f in layer.fields() if f.name() != "fid"]
    rows = {}
    for feature in layer.getFeatures():
        key = feature.geometry().asWkt(3)
        rows.setdefault(key, []).append({name: feature[name] for name in names})
    return names, rows, layer


def same(a, b):
    if a is None or b is None or (hasattr(a, "isNull") and a.isNull()) or (hasattr(b, "isNull") and b.isNull()):
        return (a is None or (hasattr(a, "isNull") and a.isNull())) == (b is None or (hasattr(b, "isNull") and b.isNull()))
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=0)
    return a == b


class ProviderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="vesk-qgis-")
        cls.layer = barnsbury_layer()
        QgsProject.instance().addMapLayer(cls.layer)
        # The same features as a file, for vesk-cli on its own.
        cls.file = os.path.join(cls.folder.name, "barnsbury.gpkg")
        processing.run("native:savefeatures", {"INPUT": cls.layer, "OUTPUT": cls.file})

    def run_both(self, algorithm, parameters, command, arguments, name):
        out = os.path.join(self.folder.name, name + "-qgis.gpkg")
        context = QgsProcessingContext()
        context.setProject(QgsProject.instance())
        result = processing.run(
            "vesk:" + algorithm, dict(parameters, INPUT=self.layer, OUTPUT=out), context=context,
            feedback=QgsProcessingFeedback()
        )
        self.assertEqual(result["OUTPUT"], out)
        cli_out = os.path.join(self.folder.name, name + "-cli.gpkg")
        subprocess.run([CLI, command, self.file] + arguments + ["-q", "-o", cli_out], check=True)
        return features_of(out), features_of(cli_out)

    def assert_same_layers(self, ours, theirs):
        (names, rows, _), (cli_names, cli_rows, _) = ours, theirs
        self.assertEqual(names[names.index("SourceFID"):], cli_names[cli_names.index("SourceFID"):])
        self.assertEqual(sorted(rows), sorted(cli_rows))
        measures = names[names.index("SourceFID") + 1:]
        for key, found in rows.items():
            for mine, theirs_row in zip(found, cli_rows[key]):
                for name in measures:
                    self.assertTrue(same(mine[name], theirs_row[name]), "{} at {}: {} {}".format(
                        name, key, mine[name], theirs_row[name]))

    def test_every_algorithm_equals_the_batch_tool(self):
        cases = [
            ("axialanalysis", {}, "axial", [], "axial"),
            ("junctionanalysis", {}, "nodes", [], "nodes"),
            ("allmeasures", {"RADII": "n,3", "CHOICE": True}, "measures", ["--radius", "n,3", "--choice"], "measures"),
            ("segmentanalysis", {"RADII": "n,400", "CHOICE": False}, "segments",
             ["--radius", "n,400", "--radius-type", "metric", "--tulip", "1024"], "segments"),
        ]
        for algorithm, parameters, command, arguments, name in cases:
            with self.subTest(algorithm):
                ours, theirs = self.run_both(algorithm, parameters, command, arguments, name)
                self.assertGreater(len(ours[1]), 1000)
                if algorithm == "junctionanalysis":
                    self.assertEqual(sorted(ours[1]), sorted(theirs[1]))
                    for key in ours[1]:
                        self.assertEqual([r["Access"] for r in ours[1][key]], [r["Access"] for r in theirs[1][key]])
                else:
                    self.assert_same_layers(ours, theirs)

    def test_a_selection_and_an_unsaved_edit_are_what_runs(self):
        layer = self.layer
        ids = [f.id() for f in layer.getFeatures()][:200]
        layer.selectByIds(ids)
        layer.startEditing()
        moved = ids[0]
        layer.changeGeometry(moved, QgsGeometry.fromPolylineXY([QgsPointXY(0, 0), QgsPointXY(1, 1)]))
        out = os.path.join(self.folder.name, "selected.gpkg")
        processing.run("vesk:axialanalysis", {
            "INPUT": QgsProcessingFeatureSourceDefinition(layer.id(), True), "OUTPUT": out})
        layer.rollBack()
        layer.removeSelection()
        _, rows, result = features_of(out)
        self.assertEqual(result.featureCount(), 200)
        # The edited line is where the edit put it, and each result names its feature.
        self.assertIn("LineString (0 0, 1 1)", rows)
        self.assertEqual(rows["LineString (0 0, 1 1)"][0]["SourceFID"], moved)
        self.assertEqual(sorted(f["SourceFID"] for f in result.getFeatures()), sorted(ids))

    def test_the_result_is_styled_in_quantiles_red_on_top(self):
        out = os.path.join(self.folder.name, "styled.gpkg")
        context = QgsProcessingContext()
        context.setProject(QgsProject.instance())
        processing.runAndLoadResults(
            "vesk:allmeasures", {"INPUT": self.layer, "RADII": "n", "CHOICE": False, "OUTPUT": out}, context=context)
        loaded = [l for l in QgsProject.instance().mapLayers().values() if l.source().startswith(out)]
        self.assertEqual(len(loaded), 1)
        renderer = loaded[0].renderer()
        self.assertIsInstance(renderer, QgsGraduatedSymbolRenderer)
        self.assertEqual(renderer.classAttribute(), "Integration [HH]")
        self.assertEqual(renderer.classificationMethod().id(), "Quantile")
        ranges = renderer.ranges()  # held: a range's symbol lives as long as the list
        self.assertEqual(len(ranges), 13)
        self.assertEqual(ranges[-1].symbol().color().name(), QColor(255, 0, 0).name())
        self.assertEqual(ranges[0].symbol().color().name(), QColor(0, 0, 255).name())
        self.assertTrue(renderer.orderByEnabled())
        if PICTURE:
            settings = QgsMapSettings()
            settings.setLayers([loaded[0]])
            settings.setDestinationCrs(QgsCoordinateReferenceSystem("EPSG:27700"))
            settings.setExtent(loaded[0].extent().buffered(20))
            settings.setOutputSize(QSize(900, 900))
            settings.setBackgroundColor(QColor(0, 0, 0))
            job = QgsMapRendererParallelJob(settings)
            job.start()
            job.waitForFinished()
            self.assertTrue(job.renderedImage().save(PICTURE))


if __name__ == "__main__":
    outcome = unittest.main(argv=[sys.argv[0]], exit=False).result
    plugin.unload()
    app.exitQgis()
    sys.exit(0 if outcome.wasSuccessful() else 1)
