#pragma once
// The four portal links of the main menu; each opens its page of the portal in the browser once
// the shared packs are in place.

namespace grade6 {

class AppShell;

class PortalLinks {
 public:
  explicit PortalLinks(AppShell& shell);

 private:
  void open(const char* path);

  AppShell& shell_;
};

}  // namespace grade6
