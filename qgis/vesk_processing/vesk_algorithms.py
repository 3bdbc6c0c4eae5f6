"""VESK's algorithms: each writes the layer as QGIS holds it to a GeoPackage, runs
vesk-cli on it and loads vesk-cli's output styled by its main measure."""

import os
import re
import subprocess
import tempfile
import threading

from qgis.core import (
    QgsClassificationQuantile,
    QgsFeature,
    QgsFeatureRequest,
    QgsField,
    QgsFields,
    QgsGraduatedSymbolRenderer,
    QgsProcessing,
    QgsProcessingAlgorithm,
    QgsProcessingException,
    QgsProcessingLayerPostProcessorInterface,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterNumber,
    QgsProcessingParameterString,
    QgsProcessingParameterVectorDestination,
    QgsVectorFileWriter,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QVariant

STYLES = os.path.join(os.path.dirname(__file__), "styles")
PROGRESS = re.compile(r"(\d+(?:\.\d+)?)%")
# QGIS calls a layer's post-processor after the algorithm object is gone: each is kept
# here, by its output, until then.
PENDING_STYLES = {}


class ResultStyle(QgsProcessingLayerPostProcessorInterface):
    """Styles a loaded result: the space syntax ramp in 13 quantile classes of one field."""

    def __init__(self, field, points):
        super().__init__()
        self.field = field
        self.points = points

    def postProcessLayer(self, layer, context, feedback):  # noqa: N802
        if isinstance(layer, QgsVectorLayer) and layer.fields().indexOf(self.field) >= 0:
            style_results(layer, self.field, self.points)


def style_results(layer, field, points):
    """The bundled style, classed on `field` by quantiles, the highest drawn on top."""
    qml = os.path.join(STYLES, "space_syntax_points.qml" if points else "space_syntax_lines.qml")
    layer.loadNamedStyle(qml)
    renderer = layer.renderer()
    if not isinstance(renderer, QgsGraduatedSymbolRenderer):
        return
    renderer.setClassAttribute(field)
    renderer.setClassificationMethod(QgsClassificationQuantile())
    renderer.updateClasses(layer, 13)
    renderer.setOrderBy(QgsFeatureRequest.OrderBy([QgsFeatureRequest.OrderByClause(field, True)]))
    renderer.setOrderByEnabled(True)
    layer.triggerRepaint()


def write_source(source, path, layer_name, context, feedback):
    """The features as QGIS holds them (edits not yet saved included), each under its
    own feature id, so that vesk-cli's SourceFID names the user's feature."""
    fields = QgsFields()
    fields.append(QgsField("fid", QVariant.LongLong))
    names = [f.name() for f in source.fields() if f.name().lower() != "fid"]
    for field in source.fields():
        if field.name().lower() != "fid":
            fields.append(field)
    options = QgsVectorFileWriter.SaveVectorOptions()
    options.driverName = "GPKG"
    options.layerName = layer_name
    writer = QgsVectorFileWriter.create(
        path, fields, source.wkbType(), source.sourceCrs(), context.transformContext(), options
    )
    if writer.hasError() != QgsVectorFileWriter.NoError:
        raise QgsProcessingException("the layer could not be handed to vesk-cli: " + writer.errorMessage())
    for feature in source.getFeatures():
        if feedback.isCanceled():
            break
        out = QgsFeature(fields)
        out.setGeometry(feature.geometry())
        out.setAttributes([feature.id()] + [feature[name] for name in names])
        writer.addFeature(out)
    del writer


def run_cli(arguments, feedback):
    """Runs vesk-cli, its progress to the feedback's bar and its notes to the log;
    Cancel stops it. Raises with vesk-cli's own message when it fails."""
    from .vesk_provider import cli_path

    command = [cli_path()] + arguments
    feedback.pushCommandInfo(" ".join(command))
    try:
        process = subprocess.Popen(
            command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace"
        )
    except OSError as error:
        raise QgsProcessingException(
            "vesk-cli could not be started ({}): set its path under Settings, Options, Processing, "
            "Providers, VESK".format(error)
        )
    messages = []

    def read_errors():
        for line in process.stderr:
            line = line.rstrip("\n")
            match = PROGRESS.search(line)
            if match:
                feedback.setProgress(float(match.group(1)))
            else:
                messages.append(line)
                feedback.pushInfo(line)

    reader = threading.Thread(target=read_errors, daemon=True)
    reader.start()
    while process.poll() is None:
        if feedback.isCanceled():
            process.terminate()
            process.wait()
            break
        reader.join(0.2)
    reader.join()
    output = process.stdout.read()
    process.stdout.close()
    process.stderr.close()
    if output:
        feedback.pushInfo(output.rstrip("\n"))
    if feedback.isCanceled():
        raise QgsProcessingException("stopped")
    if process.returncode != 0:
        raise QgsProcessingException("vesk-cli: " + ("\n".join(messages) or "exit status {}".format(process.returncode)))


class VeskAlgorithm(QgsProcessingAlgorithm):
    """What every VESK algorithm shares: the line layer in, a layer out, one run."""

    INPUT = "INPUT"
    OUTPUT = "OUTPUT"
    command = ""
    style_field = "Integration [HH]"
    points = False

    def group(self):
        return "Space syntax"

    def groupId(self):  # noqa: N802
        return "spacesyntax"

    def createInstance(self):  # noqa: N802
        return type(self)()

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(
            QgsProcessingParameterFeatureSource(
                self.INPUT, "Axial lines", [QgsProcessing.TypeVectorLine]
            )
        )
        self.add_options()
        self.addParameter(QgsProcessingParameterVectorDestination(self.OUTPUT, self.output_name()))

    def add_options(self):
        pass

    def output_name(self):
        return "Results"

    def arguments(self, parameters, context):
        return []

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        source = self.parameterAsSource(parameters, self.INPUT, context)
        if source is None:
            raise QgsProcessingException("no input layer")
        output = self.parameterAsOutputLayer(parameters, self.OUTPUT, context)
        with tempfile.TemporaryDirectory(prefix="vesk-") as folder:
            name = re.sub(r"[^A-Za-z0-9_]+", "_", source.sourceName() or "lines").strip("_") or "lines"
            handed = os.path.join(folder, "map.gpkg")
            write_source(source, handed, name, context, feedback)
            if feedback.isCanceled():
                return {}
            run_cli([self.command, handed] + self.arguments(parameters, context) + ["-o", output], feedback)
        if context.willLoadLayerOnCompletion(output):
            style = ResultStyle(self.style_field, self.points)
            PENDING_STYLES[output] = style
            context.layerToLoadOnCompletionDetails(output).setPostProcessor(style)
        return {self.OUTPUT: output}


class AxialAnalysisAlgorithm(VeskAlgorithm):
    command = "axial"
    style_field = "Access"

    def name(self):
        return "axialanalysis"

    def displayName(self):  # noqa: N802
        return "Axial analysis"

    def shortHelpString(self):  # noqa: N802
        return "Each line's accessibility score (Access) from the steps to every other line."

    def output_name(self):
        return "Axial scores"


class JunctionAnalysisAlgorithm(VeskAlgorithm):
    command = "nodes"
    style_field = "Access"
    points = True

    def name(self):
        return "junctionanalysis"

    def displayName(self):  # noqa: N802
        return "Junction analysis"

    def shortHelpString(self):  # noqa: N802
        return "The junctions where lines cross, as points, each with its accessibility score (Access)."

    def output_name(self):
        return "Junction scores"


class AllMeasuresAlgorithm(VeskAlgorithm):
    command = "measures"
    RADII = "RADII"
    CHOICE = "CHOICE"

    def name(self):
        return "allmeasures"

    def displayName(self):  # noqa: N802
        return "All axial measures"

    def shortHelpString(self):  # noqa: N802
        return (
            "The field's measures of every line (Connectivity, Integration [HH], Choice, Node Count, "
            "Total Depth, Mean Depth ...) at radius n and the radii given, in steps."
        )

    def add_options(self):
        self.addParameter(QgsProcessingParameterString(self.RADII, "Radii (steps)", "n,3"))
        self.addParameter(QgsProcessingParameterBoolean(self.CHOICE, "Choice", True))

    def output_name(self):
        return "Axial measures"

    def arguments(self, parameters, context):
        arguments = ["--radius", self.parameterAsString(parameters, self.RADII, context)]
        if self.parameterAsBool(parameters, self.CHOICE, context):
            arguments.append("--choice")
        return arguments


class SegmentAnalysisAlgorithm(VeskAlgorithm):
    command = "segments"
    style_field = "T1024 Integration"
    RADII = "RADII"
    RADIUS_TYPE = "RADIUS_TYPE"
    CHOICE = "CHOICE"
    TULIP = "TULIP"
    ROAD_CENTRE_LINES = "ROAD_CENTRE_LINES"
    RADIUS_TYPES = ["metric", "steps", "angular"]

    def name(self):
        return "segmentanalysis"

    def displayName(self):  # noqa: N802
        return "Angular segment analysis"

    def shortHelpString(self):  # noqa: N802
        return (
            "The map cut into segments where its lines meet (or, as road-centre lines, every straight "
            "piece), analysed by the angle turned: integration, choice, NAIN and NACH at each radius."
        )

    def add_options(self):
        self.addParameter(QgsProcessingParameterString(self.RADII, "Radii", "n,400,1200"))
        self.addParameter(
            QgsProcessingParameterEnum(self.RADIUS_TYPE, "Radius type", self.RADIUS_TYPES, defaultValue=0)
        )
        self.addParameter(QgsProcessingParameterBoolean(self.CHOICE, "Choice", True))
        self.addParameter(
            QgsProcessingParameterNumber(
                self.TULIP, "Angle classes (tulip bins)", QgsProcessingParameterNumber.Integer, 1024, False, 4, 1024
            )
        )
        self.addParameter(
            QgsProcessingParameterBoolean(self.ROAD_CENTRE_LINES, "Road-centre lines (not an axial map)", False)
        )

    def output_name(self):
        return "Segment measures"

    def arguments(self, parameters, context):
        tulip = self.parameterAsInt(parameters, self.TULIP, context)
        self.style_field = "T{} Integration".format(tulip)
        arguments = [
            "--radius",
            self.parameterAsString(parameters, self.RADII, context),
            "--radius-type",
            self.RADIUS_TYPES[self.parameterAsEnum(parameters, self.RADIUS_TYPE, context)],
            "--tulip",
            str(tulip),
        ]
        if self.parameterAsBool(parameters, self.CHOICE, context):
            arguments.append("--choice")
        if self.parameterAsBool(parameters, self.ROAD_CENTRE_LINES, context):
            arguments.append("--road-centre-lines")
        return arguments
