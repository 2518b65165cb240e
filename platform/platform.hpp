#pragma once
// The platform pieces one run of the app uses, made by main (window or headless) or by a test
// harness and handed to the application object.

#include "platform/desktop/browser_opener.hpp"
#include "platform/display/screen_timeline.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/net/network.hpp"
#include "platform/net/network_watch.hpp"
#include "platform/sound/sound_player.hpp"
#include "platform/storage/permission.hpp"
#include "platform/storage/storage.hpp"

namespace platform {

struct Platform {
  EventLoop& loop;
  Stage& stage;
  Storage& storage;
  DebugLog& log;
  StoragePermission& permission;
  SoundPlayer& sound;
  Network& network;
  NetworkWatch& networkWatch;
  Browser& browser;
};

}  // namespace platform
