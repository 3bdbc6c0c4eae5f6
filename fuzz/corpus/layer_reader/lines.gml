<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection
     gml:id="aFeatureCollection"
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
     xsi:schemaLocation="http://ogr.maptools.org/ out.xsd"
     xmlns:ogr="http://ogr.maptools.org/"
     xmlns:gml="http://www.opengis.net/gml/3.2">
  <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>0 0</gml:lowerCorner><gml:upperCorner>20 20</gml:upperCorner></gml:Envelope></gml:boundedBy>
                                                                                                                                                                            
  <ogr:featureMember>
    <ogr:src gml:id="src.0">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>10 0</gml:lowerCorner><gml:upperCorner>10 20</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:LineString srsName="urn:ogc:def:crs:EPSG::4326" gml:id="src.geom.0"><gml:posList>10 0 10 20</gml:posList></gml:LineString></ogr:geometryProperty>
      <ogr:Name>High St</ogr:Name>
      <ogr:Lanes>2</ogr:Lanes>
    </ogr:src>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:src gml:id="src.1">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>0 10</gml:lowerCorner><gml:upperCorner>20 10</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:LineString srsName="urn:ogc:def:crs:EPSG::4326" gml:id="src.geom.1"><gml:posList>0 10 5 10 20 10</gml:posList></gml:LineString></ogr:geometryProperty>
      <ogr:Name>Cross Rd</ogr:Name>
      <ogr:Lanes>1</ogr:Lanes>
    </ogr:src>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:src gml:id="src.2">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>0 0</gml:lowerCorner><gml:upperCorner>20 20</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:MultiCurve srsName="urn:ogc:def:crs:EPSG::4326" gml:id="src.geom.2"><gml:curveMember><gml:LineString gml:id="src.geom.2.0"><gml:posList>0 0 0 20</gml:posList></gml:LineString></gml:curveMember><gml:curveMember><gml:LineString gml:id="src.geom.2.1"><gml:posList>20 0 20 20</gml:posList></gml:LineString></gml:curveMember></gml:MultiCurve></ogr:geometryProperty>
      <ogr:Name>Ring</ogr:Name>
      <ogr:Lanes>1</ogr:Lanes>
    </ogr:src>
  </ogr:featureMember>
</ogr:FeatureCollection>
