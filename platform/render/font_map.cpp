#include "platform/render/font_map.hpp"

#include <pango/pangocairo.h>

namespace platform {

// A map of our own rather than pango's per-thread default, so that it is released with us.
FontMap::FontMap() : map_(pango_cairo_font_map_new()) {}

FontMap::~FontMap() {
  g_object_unref(map_);
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaves part of the configuration it parses once per process unreachable. It is not
// ours to free, so the leak checker of a sanitizer build passes over it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
