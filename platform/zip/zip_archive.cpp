// The one file that sees libzip: the archive reader and the archive writer.
#include "platform/zip/zip_archive.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/zip/zip_writer.hpp"

namespace platform {

namespace {

// libzip's error codes to our error values, in one place.
Error zipError(int code, const std::string& context) {
  switch (code) {
    case ZIP_ER_NOENT:
      return Error{context + ": no such file"};
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
      return Error{context + ": not a zip archive or a damaged one"};
    case ZIP_ER_CRC:
      return Error{context + ": CRC mismatch"};
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_EOF:
      return Error{context + ": input/output error"};
    // The text may live inside `error`, so it is copied into the string before zip_error_fini
    // releases it.
    default: {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      std::string text = context + ": " + zip_error_strerror(&error);
      zip_error_fini(&error);
      return Error{text};
    }
  }
}

// Reads the error recorded on the archive, so call it straight after the failing call, before
// another one on the same handle replaces it.
Error zipError(zip_t* archive, const std::string& context) {
  return zipError(zip_error_code_zip(zip_get_error(archive)), context);
}

// Closes an entry's stream on each return path of inflateTo, a failing sink included.
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A trailing slash decides first. A link shows only in the Unix mode, which sits in the upper 16
// bits: 0xA1FF0000 shifts to 0xA1FF, whose S_IFMT part is 0xA000, the value of S_IFLNK. Attributes
// that cannot be read or come from another system leave the entry a plain file.
ZipEntry::Kind kindOf(zip_t* archive, zip_uint64_t index, const char* name) {
  std::size_t length = std::strlen(name);
  if (length > 0 && name[length - 1] == '/') return ZipEntry::Kind::Folder;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
    return ZipEntry::Kind::SymbolicLink;
  return ZipEntry::Kind::File;
}

}  // namespace

// Reader.

struct ZipArchive::Source {
  std::filesystem::path file;  // read from the file unless `inMemory`
  std::span<const std::uint8_t> bytes;
  bool inMemory = false;
  std::string name;  // for error texts
};

// Keeps the libzip archive together with the source it came from, so that reopen() can open the
// same thing again.
struct ZipArchive::Handle {
  zip_t* archive = nullptr;
  Source source;
  Bytes piece;  // reused by every inflate of this handle
  ~Handle() {
    // Discarding closes without writing. The pointer is null when openHandle gave up halfway.
    if (archive) zip_discard(archive);
  }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle, std::vector<ZipEntry> entries)
    : handle_(std::move(handle)), entries_(std::move(entries)) {}
// Moves and destructor are defined here because unique_ptr needs the complete Handle to destroy
// it.
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

Result<std::unique_ptr<ZipArchive::Handle>> ZipArchive::openHandle(const Source& source) {
  auto handle = std::make_unique<Handle>();
  handle->source = source;
  // No ZIP_CHECKCONS: it refuses well-formed archives of other writers (data descriptors after
  // stored entries). Each entry's data is still checked as it is read: CRC and size.
  if (!source.inMemory) {
    int code = 0;
    handle->archive = zip_open(source.file.c_str(), ZIP_RDONLY, &code);
    // There is no archive to ask for its error yet, so the code comes from zip_open's out
    // parameter.
    if (!handle->archive) return zipError(code, source.name);
    return handle;
  }
  // libzip takes no bytes for an empty archive, but refuses an empty file: the same bytes say
  // the same thing wherever they are.
  if (source.bytes.empty()) return zipError(ZIP_ER_NOZIP, source.name);
  zip_error_t error;
  zip_error_init(&error);
  // Not freed by libzip (freep 0): the bytes belong to the caller.
  zip_source_t* bytes =
      zip_source_buffer_create(source.bytes.data(), source.bytes.size(), 0, &error);
  if (bytes) {
    handle->archive = zip_open_from_source(bytes, ZIP_RDONLY, &error);
    // A successful open takes over the source; after a failed one it is still ours to free.
    if (!handle->archive) zip_source_free(bytes);
  }
  // Read before the error object is finished. It matters only when there is no archive, which
  // covers both a failed source and a failed open.
  int code = zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (!handle->archive) return zipError(code, source.name);
  return handle;
}

Result<ZipArchive> ZipArchive::open(const std::filesystem::path& file) {
  Source source;
  source.file = file;
  source.name = file.string();
  return openListed(source);
}

Result<ZipArchive> ZipArchive::openInMemory(std::span<const std::uint8_t> bytes,
                                            const std::string& name) {
  Source source;
  source.bytes = bytes;
  source.inMemory = true;
  source.name = name;
  return openListed(source);
}

// Copies name, kind and sizes of each entry out of libzip once, so entries() and the limit checks
// need no further call. Position i in the list is libzip's index i, and inflateTo relies on that.
Result<ZipArchive> ZipArchive::openListed(const Source& source) {
  auto opened = openHandle(source);
  if (!opened) return Error{opened.error()};
  std::unique_ptr<Handle> handle = std::move(*opened);
  const std::string& context = source.name;

  zip_int64_t count = zip_get_num_entries(handle->archive, 0);
  if (count < 0) return zipError(handle->archive, context);
  std::vector<ZipEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle->archive, index, 0, &stat) != 0)
      return zipError(handle->archive, context);
    // libzip marks in `valid` which fields it filled in; the others must not be read.
    constexpr zip_uint64_t kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
    if ((stat.valid & kNeeded) != kNeeded) return Error{context + ": entry without size or name"};
    ZipEntry entry;
    entry.name = stat.name;
    entry.kind = kindOf(handle->archive, index, stat.name);
    entry.size = stat.size;
    entry.compressedSize = stat.comp_size;
    // 1000 bytes stored in 400 give 0.4. Size zero is taken apart because it would divide by zero.
    entry.compressionRate =
        stat.size == 0 ? 1.0 : static_cast<double>(stat.comp_size) / static_cast<double>(stat.size);
    entries.push_back(std::move(entry));
  }
  return ZipArchive(std::move(handle), std::move(entries));
}

// Collects the pieces of inflateTo, whose limit and checks therefore hold here too. On failure the
// partly filled buffer is dropped.
Result<Bytes> ZipArchive::inflate(std::size_t index, std::uint64_t maxBytes) const {
  // The directory's size is only a claim: grow towards it as the data comes, never past it.
  Bytes bytes;
  Status inflated = inflateTo(index, maxBytes, [&](std::span<const std::uint8_t> piece) -> Status {
    const std::size_t needed = bytes.size() + piece.size();
    if (needed > bytes.capacity()) {
      const std::uint64_t claimed = entries_[index].size;
      // Doubles, but asks for no more than the claim: with full pieces a claim of 600 KiB reserves
      // 256, 512, then 600 KiB. inflateTo hands on no more than the claim, so the cap does not
      // fall below `needed`.
      bytes.reserve(static_cast<std::size_t>(
          std::min<std::uint64_t>(claimed, std::max<std::uint64_t>(needed, bytes.capacity() * 2))));
    }
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return {};
  });
  if (!inflated) return Error{inflated.error()};
  return bytes;
}

Status ZipArchive::inflateTo(std::size_t index, std::uint64_t maxBytes, const Sink& sink) const {
  if (index >= entries_.size()) return Error{"no entry " + std::to_string(index)};
  const ZipEntry& entry = entries_[index];
  // Refused before the entry is opened, so an oversized claim costs no inflating.
  if (entry.size > maxBytes)
    return Error{entry.name + ": entry of " + std::to_string(entry.size) + " bytes, more than " +
                 std::to_string(maxBytes)};
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(handle_->archive, index, 0));
  if (!file) return zipError(handle_->archive, entry.name);

  // Ask for one byte past the directory's size, so that data longer than the claim shows and
  // shorter data reaches the end, where libzip checks the CRC.
  Bytes& piece = handle_->piece;
  piece.resize(kPieceBytes);
  std::uint64_t total = 0;
  for (;;) {
    // For an entry of 10 bytes the first call asks for 11. If ten come, the next asks for 1:
    // getting none is the proper end, getting one means the data runs on.
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), entry.size + 1 - total));
    zip_int64_t got = zip_fread(file.get(), piece.data(), wanted);
    if (got < 0) return zipError(zip_error_code_zip(zip_file_get_error(file.get())), entry.name);
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    // The piece that runs over is withheld whole; the check behind the loop turns it into the size
    // error.
    if (total > entry.size) break;
    if (auto taken = sink({piece.data(), static_cast<std::size_t>(got)}); !taken) return taken;
  }
  if (total != entry.size) return Error{entry.name + ": size differs from the directory"};
  return {};
}

// The entries are copied rather than listed again. The new handle has its own libzip state and its
// own piece buffer, which is what lets another thread use it.
Result<ZipArchive> ZipArchive::reopen() const {
  auto opened = openHandle(handle_->source);
  if (!opened) return Error{opened.error()};
  return ZipArchive(std::move(*opened), entries_);
}

// Writer.

struct ZipWriter::Handle {
  zip_t* archive = nullptr;
  // A writer dropped without a successful close() throws away what was added.
  ~Handle() {
    if (archive) zip_discard(archive);
  }
};

ZipWriter::ZipWriter(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Result<ZipWriter> ZipWriter::create(const std::filesystem::path& file) {
  int code = 0;
  auto handle = std::make_unique<Handle>();
  // An existing file counts as empty. libzip writes the new archive at close(), not here.
  handle->archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!handle->archive) return zipError(code, file.string());
  return ZipWriter(std::move(handle));
}

Status ZipWriter::addFolder(const std::string& name) {
  // The handle is gone after close() and after the writer was moved from.
  if (!handle_) return Error{"archive closed"};
  if (zip_dir_add(handle_->archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
    return zipError(handle_->archive, name);
  return {};
}

// Common part of addFile and addSymbolicLink: they use the returned index to set the compression
// or the attributes of the new entry.
Result<std::int64_t> ZipWriter::addBytes(const std::string& name, Bytes content) {
  if (!handle_) return Error{"archive closed"};
  // libzip reads the source at close(); the copy it frees itself keeps the data alive till then.
  void* copy = nullptr;
  // Empty content goes in as a null pointer of length 0. malloc(0) may return null as well, which
  // would look like running out of memory.
  if (!content.empty()) {
    copy = std::malloc(content.size());
    if (!copy) return Error{name + ": out of memory"};
    std::memcpy(copy, content.data(), content.size());
  }
  // The last argument hands `copy` to libzip, to be freed with the source; for null there is
  // nothing to free.
  zip_source_t* source = zip_source_buffer(handle_->archive, copy, content.size(), copy ? 1 : 0);
  if (!source) {
    std::free(copy);
    return zipError(handle_->archive, name);
  }
  // Without the overwrite flag, a name the archive already has is refused.
  zip_int64_t index = zip_file_add(handle_->archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive takes the source only on success. Freeing it here frees `copy` too, so no
    // separate free may follow.
    zip_source_free(source);
    return zipError(handle_->archive, name);
  }
  return std::int64_t{index};
}

Status ZipWriter::addFile(const std::string& name, Bytes content, Method method) {
  auto index = addBytes(name, std::move(content));
  if (!index) return Error{index.error()};
  // Only recorded now, the data is compressed at close(). The 0 passed along as level asks for the
  // method's default.
  zip_int32_t libMethod = method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(handle_->archive, static_cast<zip_uint64_t>(*index), libMethod, 0) !=
      0)
    return zipError(handle_->archive, name);
  return {};
}

// A link is an entry whose content is the target path and whose Unix mode says so, the form that
// kindOf recognises when reading.
Status ZipWriter::addSymbolicLink(const std::string& name, const std::string& target) {
  auto index = addBytes(name, Bytes(target.begin(), target.end()));
  if (!index) return Error{index.error()};
  zip_uint32_t attributes = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
  if (zip_file_set_external_attributes(handle_->archive, static_cast<zip_uint64_t>(*index), 0,
                                       ZIP_OPSYS_UNIX, attributes) != 0)
    return zipError(handle_->archive, name);
  return {};
}

Status ZipWriter::close() {
  if (!handle_) return Error{"archive closed"};
  // On failure libzip keeps the archive open and the handle still owns it, so the destructor
  // discards it.
  if (zip_close(handle_->archive) != 0) return zipError(handle_->archive, "close");
  // zip_close has freed the archive; cleared so that the destructor does not discard it a second
  // time.
  handle_->archive = nullptr;
  handle_.reset();
  return {};
}

}  // namespace platform
