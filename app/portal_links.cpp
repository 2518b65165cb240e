/*
 * Registers one handler for each row of a fixed table; a click joins the portal base address and
 * that row's path and opens the result in the browser.
 */
#include "app/portal_links.hpp"

#include <string>

namespace grade6 {

namespace {
struct Link {
  const char* handler;
  const char* path;
};
constexpr Link kLinks[] = {{"friendbt_Clicked", "/panel/friend"},
                           {"helpbt_Clicked", "/panel/help"},
                           {"sokhanbt_Clicked", "/panel/sokhan"},
                           {"aboutbt_Clicked", "/panel/about"}};
}  // namespace

PortalLinks::PortalLinks(platform::Browser& browser, const ServerSettings& servers,
                         const Catalogue& catalogue, HandlerRegistry& handlers)
    : browser_(browser), servers_(servers), catalogue_(catalogue) {
  // The handlers keep `this` and the path pointer; the paths are string literals, so only this
  // object has to outlive the handlers.
  for (const Link& link : kLinks)
    handlers.add(link.handler, [this, path = link.path] { open(path); });
}

void PortalLinks::open(const char* path) {
  // Asked at each click, so a link refused earlier works as soon as the packs are ready.
  if (!catalogue_.packsReady()) return;
  browser_.open(servers_.portalBase() + path, "_blank");
}

}  // namespace grade6
