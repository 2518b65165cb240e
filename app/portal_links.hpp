#pragma once
// The four portal links of the main menu; each opens its page of the portal in the browser once
// the shared packs are in place.

#include "content/catalogue.hpp"
#include "platform/desktop/browser_opener.hpp"
#include "shell/handler_registry.hpp"
#include "shell/server_settings.hpp"

namespace grade6 {

class PortalLinks {
 public:
  // Registers the four links' handlers ("friendbt_Clicked", ...).
  PortalLinks(platform::Browser& browser, const ServerSettings& servers, const Catalogue& catalogue,
              HandlerRegistry& handlers);

 private:
  void open(const char* path);

  platform::Browser& browser_;
  const ServerSettings& servers_;
  const Catalogue& catalogue_;
};

}  // namespace grade6
