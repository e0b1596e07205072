// ostrel's HTML page - a scene as one self-contained page: the panel, the scene's JSON, the arrays as
// base64 blocks, the embedded viewer (the layout is PAGE.md's).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DrawExtras.h"
#include "HeaderOutline.h"
#include "PageProperties.h"
#include "SplatBlocks.h"
#include "ViewChoices.h"
#include "ViewerMesh.h"
#include "pScene.h"

class HtmlPage {
public:
  // Everything the page needs of a prepared scene (fitted into the unit
  // sphere; one that is not is drawn as its coordinates stand), of the
  // file's name as the page shows it and of its header. The scene must
  // outlive the page: its points are written from where they lie. Throws
  // std::bad_alloc when there is no room. `extras` (see DrawExtras) give its
  // object local points, written in place of its own with the fit's centre
  // in their coordinates, and face colours, written as each triangle's.
  // `view` (the up axis, the property the points are coloured by, whether a
  // large cloud is kept whole) sets how the page starts.
  HtmlPage(const pScene& scene, std::string_view fileName, const HeaderOutline& header, unsigned threads = 0,
           DrawExtras extras = DrawExtras(), ViewChoices view = ViewChoices());
  ~HtmlPage();

  // Writes the page; false when a write fails (errno says why).
  bool Write(std::FILE* out) const;

  // The triangles and points the page draws; 0 when it has nothing to draw.
  std::int64_t Drawn() const { return drawn; }

private:
  // An array written as the block numbered by its place in `blocks`.
  struct Block {
    const void* bytes;
    std::size_t size;
  };

  void Describe(const pScene& scene, std::string_view fileName, const HeaderOutline& header);
  // The scalar properties of the object's vertex element the page can colour
  // its points by (the object's points `kept`, or all when null), added to
  // `properties` and their JSON to `json`, for the object numbered `index`.
  void AddProperties(const pScene& scene, const pObject& object, std::size_t index,
                     const std::vector<std::uint32_t>* kept, std::string& json);
  // The JSON and panel controls of the view's choices: the up axis, and
  // what the points are coloured by.
  std::string ViewJson(const std::string& propertyJson) const;
  std::string ViewControls() const;
  std::size_t AddBlock(const void* bytes, std::size_t size);

  const unsigned threads;
  const DrawExtras extras;
  const ViewChoices view;
  std::vector<ViewerMesh> meshes;
  std::vector<std::vector<std::uint8_t>> colours;
  std::vector<std::vector<pPoint3>> keptPoints;  // a large cloud's subsample, per such object
  std::vector<PageProperty> properties;
  std::vector<std::size_t> propertyObjects;  // the page's number of each property's object
  std::vector<SplatBlocks> splats;  // the blocks of each splat capture
  std::vector<Block> blocks;
  std::string head, tail;           // the text before the blocks and after them
  std::unique_ptr<char[]> encoded;  // room for a piece of a block in base64
  std::int64_t drawn = 0;
};
