<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>
<!-- VESK's results: the space syntax ramp from blue (least integrated) to red (most),
     in quantile classes of the measure, the most integrated drawn on top. The
     Processing provider sets the measure and makes the classes from the layer. -->
<qgis version="3.22.16" styleCategories="Symbology">
  <renderer-v2 type="graduatedSymbol" attr="Integration [HH]" graduatedMethod="GraduatedColor" symbollevels="0" enableorderby="1" forceraster="0">
    <ranges/>
    <symbols/>
    <source-symbol>
      <symbol type="line" name="0" alpha="1" clip_to_extent="1" force_rhr="0">
        <layer class="SimpleLine" enabled="1" locked="0" pass="0">
            <prop k="line_color" v="255,0,0,255"/>
            <prop k="line_width" v="0.5"/>
            <prop k="line_width_unit" v="MM"/>
            <prop k="capstyle" v="round"/>
            <prop k="joinstyle" v="round"/>
        </layer>
      </symbol>
    </source-symbol>
    <colorramp type="gradient" name="[source]">
      <prop k="color1" v="0,0,255,255"/>
      <prop k="color2" v="255,0,0,255"/>
      <prop k="discrete" v="0"/>
      <prop k="rampType" v="gradient"/>
      <prop k="stops" v="0.0833333;0,85,255,255:0.166667;0,170,255,255:0.25;0,255,255,255:0.333333;0,255,170,255:0.416667;0,255,85,255:0.5;0,255,0,255:0.583333;85,255,0,255:0.666667;170,255,0,255:0.75;255,255,0,255:0.833333;255,170,0,255:0.916667;255,85,0,255"/>
    </colorramp>
    <classificationMethod id="Quantile">
      <symmetricMode enabled="0" symmetrypoint="0" astride="0"/>
      <labelFormat format="%1 - %2" trimtrailingzeroes="1" labelprecision="4"/>
      <extraInformation/>
    </classificationMethod>
    <orderby>
      <orderByClause asc="1" nullsFirst="1">"Integration [HH]"</orderByClause>
    </orderby>
  </renderer-v2>
</qgis>
