#include "platform/sound/decoded_sound.hpp"

#include <limits>

#include "platform/sound/sound_decoder.hpp"

namespace platform {

Result<std::shared_ptr<const DecodedSound>> decodeSound(std::span<const std::uint8_t> bytes,
                                                        SoundFormat format, std::size_t maxBytes) {
  auto decoder = SoundDecoder::create(bytes, format, maxBytes);
  if (!decoder) return Error{decoder.error()};
  while (!(*decoder)->done())
    if (auto decoded = (*decoder)->decode(std::numeric_limits<std::size_t>::max()); !decoded)
      return Error{decoded.error()};
  return (*decoder)->take();
}

}  // namespace platform
