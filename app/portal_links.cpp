#include "app/portal_links.hpp"

#include <string>

#include "app/app_shell.hpp"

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

PortalLinks::PortalLinks(AppShell& shell) : shell_(shell) {
  for (const Link& link : kLinks)
    shell_.handlers().add(link.handler, [this, path = link.path] { open(path); });
}

void PortalLinks::open(const char* path) {
  if (!shell_.catalogue().packsReady()) return;
  shell_.platform().browser.open(shell_.servers().portalBase() + path, "_blank");
}

}  // namespace grade6
