#pragma once
// The fonts that captions are laid out with. Loading and matching fonts is slow, so a renderer
// keeps one font map for all its frames. Not shared between threads.

typedef struct _PangoFontMap PangoFontMap;

namespace platform {

class FontMap {
 public:
  FontMap();
  ~FontMap();
  FontMap(const FontMap&) = delete;
  FontMap& operator=(const FontMap&) = delete;

  PangoFontMap* handle() const { return map_; }

 private:
  PangoFontMap* map_;
};

}  // namespace platform
