#pragma once
// Why a transfer failed. The kind separates what callers treat differently: the network or the
// peer failing (Io), the peer's identity not verified (Security), an HTTP error status
// (HttpStatus) and everything else (Other).

#include <string>

namespace platform {

enum class TransferErrorKind { Io, Security, HttpStatus, Other };

struct TransferError {
  TransferErrorKind kind = TransferErrorKind::Other;
  std::string text;     // "HTTP 500", "Couldn't connect to server", ...
  long httpStatus = 0;  // the answer's status when one arrived
};

}  // namespace platform
