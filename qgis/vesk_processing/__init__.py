"""VESK in the QGIS Processing toolbox."""


def classFactory(iface):  # noqa: N802 (QGIS's name)
    from .vesk_plugin import VeskPlugin

    return VeskPlugin(iface)
