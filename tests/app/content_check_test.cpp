// The content check's report of texts too big for their boxes: boxes worked
// out through anchors and nested rectangles, every text of the document
// named by file and object path.
#include <gtest/gtest.h>

#include "app/app.h"

namespace {

TEST(TextFit, EveryTextTooBigForItsBoxIsNamedByFileAndPath) {
  auto doc = nlohmann::json::parse(R"({
    "name": "Win", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "children": [
      {"name": "Panel", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [600, 400]},
       "children": [
         {"name": "Title", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "size": [520, 100]},
          "components": [{"type": "Text", "text": "过关啦!", "fontSize": 84}]},
         {"name": "Band", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "size": [0, -130]},
          "components": [{"type": "Text", "text": "+50", "fontSize": 60, "verticalOverflow": "Overflow"}]},
         {"name": "Fits", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
          "components": [{"type": "Text", "text": "", "fontSize": 60}]}
       ]},
      {"name": "Hint", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "size": [60, 100]},
       "components": [{"type": "Text", "text": "点击 任意 位置 继续 游戏", "fontSize": 30}]}
    ]})");
  std::vector<std::string> r = app::TextFitReport(doc, "templates/pf_Win.json");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].rfind("templates/pf_Win.json: Win/Panel/Title: font size 84 needs", 0), 0u) << r[0];
  // The band is half the panel less 130: 70 px, too low for a 60 px font
  // even though the text may spill over.
  EXPECT_EQ(r[1].rfind("templates/pf_Win.json: Win/Panel/Band: font size 60 needs", 0), 0u) << r[1];
  EXPECT_NE(r[1].find("the box is 70 px high"), std::string::npos) << r[1];
  EXPECT_EQ(r[2].rfind("templates/pf_Win.json: Win/Hint: shows ", 0), 0u) << r[2];

  // A scene's roots are checked the same way.
  auto scene = nlohmann::json{{"scene", "S"}, {"roots", nlohmann::json::array({doc})}};
  EXPECT_EQ(app::TextFitReport(scene, "scenes/S.json").size(), 3u);
}

}  // namespace
