// Writes the banner shipped with the app: g6_make_banner FILE.
#include <iostream>

#include "tools/make-content/banner_picture.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: g6_make_banner FILE\n";
    return 2;
  }
  auto written = grade6::tools::writeBannerPicture(argv[1]);
  if (!written) {
    std::cerr << written.error() << '\n';
    return 1;
  }
  return 0;
}
