#pragma once
#include <string>
#include <vector>

#include "tests/platform/FileTestHelpers.h"
#include "tileset/formats/uPngFormat.h"

// A tileset as the map editor writes it, with everything a user sets up
// there besides the grid: terrain (wang) sets, tile properties,
// probabilities, animations and collision shapes, tileset properties, an
// offset, a grid, transformations, and attributes of later versions. Its
// picture is desert_sheet.png: 4 x 3 tiles of 2 x 2 pixels, spacing 1,
// margin 1.
namespace tiledsample {

inline const std::string DesertTsx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="Desert" tilewidth="2" tileheight="2" spacing="1" margin="1" tilecount="12" columns="4" objectalignment="bottom" class="ground" futureattribute="kept">
 <!-- kept as written -->
 <tileoffset x="0" y="1"/>
 <grid orientation="orthogonal" width="2" height="2"/>
 <properties>
  <property name="author" value="Quillmoor"/>
  <property name="note">two
lines &amp; more</property>
 </properties>
 <image source="desert_sheet.png" width="13" height="10"/>
 <transformations hflip="1" vflip="0" rotate="0" preferuntransformed="0"/>
 <tile id="0" probability="0.5">
  <properties>
   <property name="solid" type="bool" value="true"/>
  </properties>
  <objectgroup draworder="index" id="2">
   <object id="1" x="0" y="0" width="2" height="1"/>
   <object id="2" x="0" y="0">
    <polygon points="0,0 2,0 2,2"/>
   </object>
  </objectgroup>
  <animation>
   <frame tileid="0" duration="100"/>
   <frame tileid="1" duration="150"/>
  </animation>
 </tile>
 <tile id="5" probability="0.25"/>
 <wangsets>
  <wangset name="Ground" type="corner" tile="-1">
   <wangcolor name="Sand" color="#ff0000" tile="-1" probability="1"/>
   <wangcolor name="Rock" color="#00ff00" tile="-1" probability="1"/>
   <wangtile tileid="0" wangid="0,1,0,1,0,1,0,1"/>
   <wangtile tileid="1" wangid="0,2,0,2,0,2,0,2"/>
  </wangset>
 </wangsets>
</tileset>
)";

inline const std::string DesertTsj = R"({
    "class": "ground",
    "columns": 4,
    "futurekey": {"kept": [1, 2.5, "three"]},
    "image": "desert_sheet.png",
    "imageheight": 10,
    "imagewidth": 13,
    "margin": 1,
    "name": "Desert",
    "objectalignment": "bottom",
    "properties": [{"name": "author", "type": "string", "value": "Quillmoor"}],
    "spacing": 1,
    "tilecount": 12,
    "tiledversion": "1.8.2",
    "tileheight": 2,
    "tileoffset": {"x": 0, "y": 1},
    "tiles": [{"animation": [{"duration": 100, "tileid": 0}, {"duration": 150, "tileid": 1}],
               "id": 0, "probability": 0.5,
               "objectgroup": {"draworder": "index", "id": 2, "name": "", "objects": [
                   {"height": 1, "id": 1, "name": "", "rotation": 0, "type": "", "visible": true,
                    "width": 2, "x": 0, "y": 0}],
                   "opacity": 1, "type": "objectgroup", "visible": true, "x": 0, "y": 0},
               "properties": [{"name": "solid", "type": "bool", "value": true}]},
              {"id": 5, "probability": 0.25}],
    "tilewidth": 2,
    "type": "tileset",
    "version": "1.8",
    "wangsets": [{"colors": [{"color": "#ff0000", "name": "Sand", "probability": 1, "tile": -1}],
                  "name": "Ground", "tile": -1, "type": "corner",
                  "wangtiles": [{"tileid": 0, "wangid": [0, 1, 0, 1, 0, 1, 0, 1]}]}]
}
)";

// The sheet: every tile of one colour, the spacing and margin black.
inline TBitmap DesertSheet()
{
    return filetest::Draw({
        ".............",
        ".rr.gg.bb.ww.",
        ".rr.gg.bb.ww.",
        ".............",
        ".yy.rr.gg.bb.",
        ".yy.rr.gg.bb.",
        ".............",
        ".ww.yy.rr.gg.",
        ".ww.yy.rr.gg.",
        ".............",
    });
}

// The tileset's two files in `folder`, as `name` (desert.tsx or desert.tsj).
inline void WriteDesert(const std::string& folder, const std::string& name = "desert.tsx")
{
    const std::string& text = name.ends_with(".tsj") ? DesertTsj : DesertTsx;
    filetest::WriteAll(folder + "/" + name, {text.begin(), text.end()});
    filetest::WriteAll(folder + "/desert_sheet.png", EncodePng(DesertSheet(), TPngFormat::CompressionLevel));
}

} // namespace tiledsample
