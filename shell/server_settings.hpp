#pragma once
// The addresses of the three servers. A build has one set, compiled in (build_settings.hpp);
// tests hand the app the addresses of the servers they start.

#include <string>

#include "build_settings.hpp"

namespace grade6 {

struct ServerSettings {
  std::string contentHost = settings::kContentHost;  // HTTPS
  std::string portalHost = settings::kPortalHost;    // HTTPS
  std::string reportHost = settings::kReportHost;    // plain HTTP

  std::string contentBase() const { return "https://" + contentHost; }
  std::string portalBase() const { return "https://" + portalHost; }
  std::string reportBase() const { return "http://" + reportHost; }
};

}  // namespace grade6
