// The one file that sees libcurl (and the OpenSSL context it hands us to add trusted CAs).
#include "platform/net/curl_worker.hpp"

#include "platform/net/body_pipe.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <csignal>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// curl's result codes to our error kinds, in one place.
TransferError curlError(CURLcode code, const char* detail) {
  TransferError error;
  error.text = detail && *detail ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_FILESIZE_EXCEEDED:
      error.kind = TransferErrorKind::Io;
      error.text = "answer too large";
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      error.kind = TransferErrorKind::Security;
      break;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_OUT_OF_MEMORY:
      error.kind = TransferErrorKind::Io;
      break;
    default:
      error.kind = TransferErrorKind::Other;
      break;
  }
  return error;
}

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct CurlFree {
  void operator()(char* text) const { curl_free(text); }
};
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// Cleaning the share up closes every connection it keeps.
struct ShareCleanup {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using ConnectionCache = std::unique_ptr<CURLSH, ShareCleanup>;

// The cache of kept connections lives in a share of its own, so that it can be emptied (by
// making a new one) while the multi handle, and the CA store curl caches in it, stay.
ConnectionCache newConnectionCache() {
  ConnectionCache cache(curl_share_init());
  if (cache &&
      curl_share_setopt(cache.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK)
    cache.reset();
  return cache;
}

using Certificates = std::vector<std::unique_ptr<X509, CertFree>>;

Result<Certificates> loadCertificates(const std::string& file) {
  std::unique_ptr<BIO, BioFree> in(BIO_new_file(file.c_str(), "r"));
  if (!in) return Error{"cannot read the CA file " + file};
  Certificates certificates;
  while (X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr))
    certificates.emplace_back(cert);
  ERR_clear_error();  // the end of the file reads as an error
  if (certificates.empty()) return Error{"no certificate in the CA file " + file};
  return certificates;
}

// Adds the extra CAs to the store curl has already filled from the system. curl keeps that
// store for the multi handle's later connections, so adding is mostly a no-op after the first.
CURLcode trustExtraCertificates(CURL*, void* sslContext, void* data) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  for (const auto& cert : *static_cast<const Certificates*>(data))
    X509_STORE_add_cert(store, cert.get());
  ERR_clear_error();  // a certificate already in the store is no failure
  return CURLE_OK;
}

struct Job {
  std::uint64_t id = 0;
  HttpRequest request;
  std::shared_ptr<RequestEvents> events;
  std::unique_ptr<CURL, EasyCleanup> easy;
  std::string postBody;
  std::unique_ptr<curl_slist, SlistFree> headers;
  ResponseHead head;  // of the latest answer: a redirect's head is replaced by the next one's
  bool headPushed = false;
  Bytes body;
  std::uint64_t maxBodyBytes = 0;
  std::uint64_t received = 0;  // of a streamed body
  // Set when the body of an error answer arrives: the transfer ends with the status alone.
  bool errorStatus = false;
  // Set when the write callback refuses the body; it stands in for curl's result.
  CURLcode refusal = CURLE_OK;
  curl_off_t reportedLoaded = -1;
  curl_off_t reportedTotal = -1;
  char errorText[CURL_ERROR_SIZE] = {};
  bool retried = false;
  bool kept = false;     // its connection stays open after the answer
  bool warming = false;  // opens a held connection; nobody hears its answer
};

// Connections are kept, so the probe's carries the download after it. One the server closed
// while it was idle can fail the next request sent on it ("broken pipe") before any of the
// answer came, where curl does not try again itself: that request goes again once, on a fresh
// connection, before any of its bytes was counted. An interim "100 Continue" is no answer yet;
// after one curl never tries again, so a large post cut while its body is sent is ours to send
// again.
bool lostOnAKeptConnection(CURL* easy, const Job& job, CURLcode result) {
  if (result != CURLE_SEND_ERROR && result != CURLE_RECV_ERROR && result != CURLE_GOT_NOTHING)
    return false;
  if (job.retried || job.refusal != CURLE_OK || job.errorStatus || job.headPushed ||
      job.head.status >= 200 || job.received > 0 || !job.body.empty() || job.reportedLoaded > 0)
    return false;
  long connects = 0;
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
  return connects == 0;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*".
std::optional<ResponseHead::Range> contentRange(std::string_view value) {
  if (!value.starts_with("bytes ")) return {};
  value.remove_prefix(6);
  const auto dash = value.find('-'), slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return {};
  auto first = number(value.substr(0, dash));
  auto last = number(value.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *last < *first) return {};
  ResponseHead::Range range{*first, *last, {}};
  if (value.substr(slash + 1) != "*") {
    range.total = number(value.substr(slash + 1));
    if (!range.total || *range.total <= *last) return {};
  }
  return range;
}

std::size_t headerLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    job->head = {};
    long status = 0;
    if (auto space = line.find(' '); space != std::string_view::npos)
      status = static_cast<long>(number(line.substr(space + 1, 3)).value_or(0));
    job->head.status = status;
    return line.size();
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  const std::string_view name = trimmed(line.substr(0, colon));
  const std::string_view value = trimmed(line.substr(colon + 1));
  if (sameName(name, "Content-Length"))
    job->head.contentLength = number(value);
  else if (sameName(name, "ETag"))
    job->head.etag = value;
  else if (sameName(name, "Last-Modified"))
    job->head.lastModified = value;
  else if (sameName(name, "Content-Range"))
    job->head.contentRange = contentRange(value);
  return line.size();
}

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  long status = 0;
  curl_easy_getinfo(job->easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // The status is all that is used of an error answer: its body, which may never end, is
    // not read. Refusing it ends the transfer here, and finish() reports the status.
    job->errorStatus = true;
    return 0;
  }
  std::size_t length = size * count;
  if (length > job->maxBodyBytes - job->body.size() - job->received) {
    job->refusal = CURLE_FILESIZE_EXCEEDED;
    return 0;
  }
  if (BodyPipe* pipe = job->request.pipe.get()) {
    if (!job->headPushed) {
      job->head.status = status;
      pipe->begin(job->head);
      job->headPushed = true;
    }
    switch (pipe->push({reinterpret_cast<const std::uint8_t*>(data), length})) {
      case BodyPipe::Push::Taken:
        job->received += length;
        return length;
      case BodyPipe::Push::Full:
        return CURL_WRITEFUNC_PAUSE;  // curl hands the same bytes again once resumed
      case BodyPipe::Push::Refused:
        job->refusal = CURLE_WRITE_ERROR;
        return 0;
    }
  }
  try {
    // An announced length is taken at once, so growing never doubles a large buffer.
    curl_off_t announced = -1;
    curl_easy_getinfo(job->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (job->body.empty() && announced > 0 &&
        static_cast<std::uint64_t>(announced) <= job->maxBodyBytes)
      job->body.reserve(static_cast<std::size_t>(announced));
    job->body.insert(job->body.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    job->refusal = CURLE_OUT_OF_MEMORY;
    return 0;
  }
  return length;
}

int progressed(void* user, curl_off_t total, curl_off_t loaded, curl_off_t, curl_off_t) {
  auto* job = static_cast<Job*>(user);
  if (job->errorStatus || (loaded == job->reportedLoaded && total == job->reportedTotal)) return 0;
  job->reportedLoaded = loaded;
  job->reportedTotal = total;
  // The rest of a body counts on from where it starts, as the bar shows the whole.
  if (job->head.status == 206 && job->head.contentRange) {
    loaded += static_cast<curl_off_t>(job->head.contentRange->first);
    if (total > 0) total += static_cast<curl_off_t>(job->head.contentRange->first);
  }
  job->events->progressed(static_cast<std::uint64_t>(loaded), static_cast<std::uint64_t>(total));
  return 0;
}

// "https://host:port" of an address, the port given even where it is the scheme's own, so that
// two spellings of one server are one.
std::string originOf(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string origin;
  for (char c : url.substr(0, url.find_first_of("/?#", scheme + 3)))
    origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view host = std::string_view(origin).substr(scheme + 3);
  const auto at = host.rfind('@');
  const std::string_view hostPort = at == std::string_view::npos ? host : host.substr(at + 1);
  if (hostPort.find(':', hostPort.starts_with('[') ? hostPort.find(']') : 0) ==
      std::string_view::npos)
    origin += origin.starts_with("https") ? ":443" : ":80";
  return origin;
}

// What a warming request reports to: nobody.
class Unheard final : public RequestEvents {
 public:
  void progressed(std::uint64_t, std::uint64_t) override {}
  void finished(RequestOutcome) override {}
};

std::string formBody(CURL* easy, const std::vector<FormField>& fields) {
  std::string body;
  for (const auto& field : fields) {
    std::unique_ptr<char, CurlFree> name(
        curl_easy_escape(easy, field.name.data(), static_cast<int>(field.name.size())));
    std::unique_ptr<char, CurlFree> value(
        curl_easy_escape(easy, field.value.data(), static_cast<int>(field.value.size())));
    if (!body.empty()) body += '&';
    body += name.get();
    body += '=';
    body += value.get();
  }
  return body;
}

}  // namespace

struct CurlWorker::Impl {
  using Clock = std::chrono::steady_clock;

  CURLM* multi = nullptr;
  ConnectionCache connections;
  Certificates extraCertificates;
  NetworkSettings settings;
  std::thread thread;

  std::mutex mutex;
  bool stopping = false;
  std::uint64_t lastId = 0;
  std::uint64_t lastWarmId = std::uint64_t{1} << 62;  // network thread only
  std::vector<std::unique_ptr<Job>> toStart;
  std::vector<std::uint64_t> toCancel;
  std::vector<std::uint64_t> toResume;
  std::vector<std::pair<std::uint64_t, std::string>> toHold;
  std::vector<std::uint64_t> toRelease;
  std::vector<std::uint64_t> toRenew;

  std::map<std::uint64_t, std::unique_ptr<Job>> running;  // network thread only
  // When the connections kept for a next request are closed, once nothing is in flight.
  std::optional<Clock::time_point> closeKeptAt;  // network thread only
  // Network thread only: the connections held warm, by hold, with the address each opens with;
  // until when a probe's connection is kept for the download after it; whether the held ones
  // are to be closed and opened afresh once nothing is in flight.
  struct Held {
    std::string origin;
    std::string url;
  };
  std::map<std::uint64_t, Held> holds;
  std::optional<Clock::time_point> probeKeptUntil;
  bool renewDue = false;

  ~Impl() {
    running.clear();
    toStart.clear();
    connections.reset();
    if (multi) curl_multi_cleanup(multi);
  }

  void wake() { curl_multi_wakeup(multi); }
  void run();
  void begin(std::unique_ptr<Job> job);
  void end(std::uint64_t id);
  void finish(CURL* easy, CURLcode result);
  bool configure(Job& job);
  void closeKeptConnectionsWhenDue();
  bool isHeld(const std::string& url) const;
  void warm(const std::string& url);
  void keepUntil(Clock::time_point until);
};

bool CurlWorker::Impl::isHeld(const std::string& url) const {
  const std::string origin = originOf(url);
  return !origin.empty() && std::any_of(holds.begin(), holds.end(), [&](const auto& held) {
    return held.second.origin == origin;
  });
}

// A HEAD whose answer nobody hears: what is left of it is its open connection.
void CurlWorker::Impl::warm(const std::string& url) {
  auto job = std::make_unique<Job>();
  job->id = ++lastWarmId;
  job->request.method = HttpRequest::Method::Head;
  job->request.connection = HttpRequest::Connection::KeptForTheNext;
  job->request.url = url;
  job->request.timeout = std::chrono::seconds(10);
  job->events = std::make_shared<Unheard>();
  job->warming = true;
  begin(std::move(job));
}

void CurlWorker::Impl::keepUntil(Clock::time_point until) {
  if (!closeKeptAt || *closeKeptAt < until) closeKeptAt = until;
}

// Only with nothing in flight: a transfer's easy handle holds on to the cache it was given.
// Should a new cache not be made, the old one stays, and with it its connections.
void CurlWorker::Impl::closeKeptConnectionsWhenDue() {
  if (!running.empty()) return;
  if (!renewDue && (!closeKeptAt || Clock::now() < *closeKeptAt)) return;
  ConnectionCache fresh = newConnectionCache();
  if (!fresh) return;
  connections = std::move(fresh);
  closeKeptAt.reset();
  if (std::exchange(renewDue, false))
    for (const auto& [id, held] : holds) warm(held.url);
}

bool CurlWorker::Impl::configure(Job& job) {
  CURL* easy = job.easy.get();
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, job.request.url.c_str());
  set(CURLOPT_PRIVATE, static_cast<void*>(&job));
  set(CURLOPT_ERRORBUFFER, job.errorText);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, job.request.url.starts_with("https:") ? "https" : "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_SHARE, connections.get());
  // A connection left open after its answer is worth keeping only for a request that follows
  // at once; one kept idle for long is closed by the server and fails the next request sent on
  // it. The probe's is kept for the download after it, and closed after a while when none
  // comes (closeKeptConnectionsWhenDue); so is every one to a server held warm.
  job.kept =
      job.request.connection == HttpRequest::Connection::KeptForTheNext || isHeld(job.request.url);
  set(CURLOPT_FORBID_REUSE, job.kept ? 0L : 1L);
  set(CURLOPT_MAXREDIRS, 5L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // The system bundle alone, without the hashed folder of the same certificates: curl then
  // parses the store once for the multi handle rather than once per connection.
  if (curl_version_info(CURLVERSION_NOW)->cainfo) set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
  if (!extraCertificates.empty()) {
    set(CURLOPT_SSL_CTX_FUNCTION, &trustExtraCertificates);
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&extraCertificates));
  }
  set(CURLOPT_HEADERFUNCTION, &headerLine);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&job));
  set(CURLOPT_WRITEFUNCTION, &receive);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&job));
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &progressed);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(&job));
  // No byte for the idle time means a dead peer: curl's low-speed check covers the answer,
  // the connect timeout the TCP and TLS handshakes before it.
  const long idleSeconds = static_cast<long>(settings.idleTimeout.count());
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, idleSeconds);
  set(CURLOPT_CONNECTTIMEOUT, idleSeconds);
  if (job.request.timeout.count() > 0)
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(job.request.timeout.count()));
  // Refuses an announced length before any of the body comes; receive() counts the rest.
  const curl_off_t maxFileSize = static_cast<curl_off_t>(
      std::min<std::uint64_t>(settings.maxBodyBytes, std::numeric_limits<curl_off_t>::max()));
  job.maxBodyBytes = settings.maxBodyBytes;
  switch (job.request.method) {
    case HttpRequest::Method::Head:
      set(CURLOPT_NOBODY, 1L);
      break;
    case HttpRequest::Method::Post:
      set(CURLOPT_MAXFILESIZE_LARGE, maxFileSize);
      job.postBody = formBody(easy, job.request.form);
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.postBody.size()));
      set(CURLOPT_POSTFIELDS, job.postBody.c_str());
      break;
    case HttpRequest::Method::Get:
      set(CURLOPT_MAXFILESIZE_LARGE, maxFileSize);
      if (job.request.range) {
        const std::string from = std::to_string(job.request.range->from) + "-";
        set(CURLOPT_RANGE, from.c_str());  // curl copies it
        if (!job.request.range->ifRange.empty()) {
          curl_slist* list =
              curl_slist_append(nullptr, ("If-Range: " + job.request.range->ifRange).c_str());
          job.headers.reset(list);
          ok = ok && list;
          set(CURLOPT_HTTPHEADER, list);
        }
      }
      break;
  }
  return ok;
}

void CurlWorker::Impl::begin(std::unique_ptr<Job> job) {
  job->easy.reset(curl_easy_init());
  if (!job->easy || !configure(*job) || curl_multi_add_handle(multi, job->easy.get()) != CURLM_OK) {
    job->events->finished(
        {TransferError{TransferErrorKind::Other, "cannot set up the request"}, 0, {}, {}});
    return;
  }
  // The request a probe's connection was kept for has come.
  if (job->request.connection != HttpRequest::Connection::KeptForTheNext) probeKeptUntil.reset();
  std::uint64_t id = job->id;
  running.emplace(id, std::move(job));
}

void CurlWorker::Impl::end(std::uint64_t id) {
  auto found = running.find(id);
  if (found == running.end()) return;
  curl_multi_remove_handle(multi, found->second->easy.get());
  running.erase(found);
}

void CurlWorker::Impl::finish(CURL* easy, CURLcode result) {
  char* data = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &data);
  auto* job = reinterpret_cast<Job*>(data);
  if (lostOnAKeptConnection(easy, *job, result)) {
    job->retried = true;
    job->head = {};
    job->errorText[0] = '\0';
    curl_multi_remove_handle(multi, easy);
    if (curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
        curl_multi_add_handle(multi, easy) == CURLM_OK)
      return;
    // Not sent again: the first try's failure is the outcome.
  }
  RequestOutcome outcome;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.httpStatus);
  outcome.head = job->head;
  outcome.head.status = outcome.httpStatus;
  if (job->refusal != CURLE_OK) result = job->refusal;
  if (job->errorStatus) result = CURLE_OK;
  if (result != CURLE_OK) {
    outcome.error = curlError(result, job->refusal == CURLE_OUT_OF_MEMORY
                                          ? "answer too large for the memory left"
                                          : job->errorText);
    outcome.error->httpStatus = outcome.httpStatus;
  } else if (outcome.httpStatus < 400) {
    outcome.body = std::move(job->body);
  }
  auto events = job->events;
  if (job->kept) {
    const auto now = Clock::now();
    if (isHeld(job->request.url)) {
      keepUntil(now + settings.warmConnectionLife);
    } else if (job->request.connection == HttpRequest::Connection::KeptForTheNext &&
               !job->warming) {
      probeKeptUntil = now + settings.keptConnectionLife;
      keepUntil(*probeKeptUntil);
    } else {
      keepUntil(now);  // held when it began, no longer
    }
  }
  end(job->id);
  events->finished(std::move(outcome));
}

void CurlWorker::Impl::run() {
  // A write to a connection the peer has closed must come back as an error, not a signal.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  for (;;) {
    std::vector<std::unique_ptr<Job>> starting;
    std::vector<std::uint64_t> cancelling;
    std::vector<std::uint64_t> resuming;
    std::vector<std::pair<std::uint64_t, std::string>> holding;
    std::vector<std::uint64_t> releasing;
    std::vector<std::uint64_t> renewing;
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      starting.swap(toStart);
      cancelling.swap(toCancel);
      resuming.swap(toResume);
      holding.swap(toHold);
      releasing.swap(toRelease);
      renewing.swap(toRenew);
    }
    for (auto& [id, url] : holding) {
      holds[id] = {originOf(url), url};
      warm(url);
    }
    for (std::uint64_t id : releasing)
      if (holds.erase(id) > 0 && holds.empty()) {
        // What is kept now goes once nothing is in flight, but for a probe's connection,
        // which its download may still want.
        closeKeptAt = std::max(Clock::now(), probeKeptUntil.value_or(Clock::time_point{}));
      }
    for (std::uint64_t id : renewing)
      if (holds.contains(id)) renewDue = true;
    for (auto& job : starting) begin(std::move(job));
    for (std::uint64_t id : cancelling) end(id);
    for (std::uint64_t id : resuming)
      if (auto found = running.find(id); found != running.end())
        curl_easy_pause(found->second->easy.get(), CURLPAUSE_CONT);

    int active = 0;
    curl_multi_perform(multi, &active);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    closeKeptConnectionsWhenDue();
    // Awake for a closing that comes due, and at least once a second. One due already waits
    // for what is in flight, whose end wakes the poll.
    int wait = 1000;
    if (closeKeptAt) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*closeKeptAt - Clock::now());
      if (left.count() > 0) wait = static_cast<int>(std::min<std::int64_t>(left.count(), 1000));
    }
    curl_multi_poll(multi, nullptr, 0, wait, nullptr);
  }
}

CurlWorker::CurlWorker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<CurlWorker>> CurlWorker::create(const std::string& caFile,
                                                       NetworkSettings settings) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  if (!caFile.empty()) {
    auto certificates = loadCertificates(caFile);
    if (!certificates) return Error{certificates.error()};
    impl->extraCertificates = std::move(*certificates);
  }
  impl->multi = curl_multi_init();
  impl->connections = newConnectionCache();
  if (!impl->multi || !impl->connections) return Error{"cannot start the network layer"};
  Impl* worker = impl.get();
  impl->thread = std::thread([worker] { worker->run(); });
  return std::unique_ptr<CurlWorker>(new CurlWorker(std::move(impl)));
}

CurlWorker::~CurlWorker() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake();
  impl_->thread.join();
  for (auto& [id, job] : impl_->running) curl_multi_remove_handle(impl_->multi, job->easy.get());
}

std::uint64_t CurlWorker::start(HttpRequest request, std::shared_ptr<RequestEvents> events) {
  auto job = std::make_unique<Job>();
  job->request = std::move(request);
  job->events = std::move(events);
  std::uint64_t id;
  {
    std::lock_guard lock(impl_->mutex);
    id = job->id = ++impl_->lastId;
    impl_->toStart.push_back(std::move(job));
  }
  impl_->wake();
  return id;
}

void CurlWorker::resume(std::uint64_t id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toResume.push_back(id);
  }
  impl_->wake();
}

std::uint64_t CurlWorker::hold(const std::string& url) {
  std::uint64_t id;
  {
    std::lock_guard lock(impl_->mutex);
    id = ++impl_->lastId;
    impl_->toHold.emplace_back(id, url);
  }
  impl_->wake();
  return id;
}

void CurlWorker::release(std::uint64_t hold) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toRelease.push_back(hold);
  }
  impl_->wake();
}

void CurlWorker::renew(std::uint64_t hold) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toRenew.push_back(hold);
  }
  impl_->wake();
}

void CurlWorker::cancel(std::uint64_t id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toCancel.push_back(id);
  }
  impl_->wake();
}

}  // namespace platform
