"""VESK's Processing provider: its algorithms and the setting of vesk-cli's path."""

import os
import shutil

from qgis.core import QgsProcessingProvider

from .vesk_algorithms import (
    AllMeasuresAlgorithm,
    AxialAnalysisAlgorithm,
    JunctionAnalysisAlgorithm,
    SegmentAnalysisAlgorithm,
)

CLI_SETTING = "VESK_CLI"


def cli_path():
    """vesk-cli as the provider's setting names it, else the one on PATH."""
    try:
        from processing.core.ProcessingConfig import ProcessingConfig

        configured = ProcessingConfig.getSetting(CLI_SETTING)
    except ImportError:
        configured = None
    if configured:
        return configured
    return os.environ.get("VESK_CLI") or shutil.which("vesk-cli") or "vesk-cli"


class VeskProvider(QgsProcessingProvider):
    def id(self):
        return "vesk"

    def name(self):
        return "VESK"

    def longName(self):  # noqa: N802
        return "VESK space syntax analysis"

    def load(self):
        try:
            from processing.core.ProcessingConfig import ProcessingConfig, Setting

            ProcessingConfig.settingIcons[self.name()] = self.icon()
            ProcessingConfig.addSetting(
                Setting(self.name(), CLI_SETTING, "vesk-cli (empty: found on PATH)", "", valuetype=Setting.FILE)
            )
            ProcessingConfig.readSettings()
        except ImportError:
            pass
        self.refreshAlgorithms()
        return True

    def unload(self):
        try:
            from processing.core.ProcessingConfig import ProcessingConfig

            ProcessingConfig.removeSetting(CLI_SETTING)
        except ImportError:
            pass

    def loadAlgorithms(self):  # noqa: N802
        for algorithm in (
            AxialAnalysisAlgorithm(),
            JunctionAnalysisAlgorithm(),
            AllMeasuresAlgorithm(),
            SegmentAnalysisAlgorithm(),
        ):
            self.addAlgorithm(algorithm)
