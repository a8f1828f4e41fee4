// Enabled world renderers, for the render pass (private to render/).
#pragma once

#include <vector>

namespace engine {
class SortedRenderer;
namespace render_detail {
std::vector<SortedRenderer*>& LiveRenderers();
}  // namespace render_detail
}  // namespace engine
