/*
 * Serves compiled-in page files. A lookup searches the records for an exact path and inflates that
 * record's brotli stream into fresh bytes on every call. The decoder fills a fixed chunk on each
 * step, and the chunk is appended to the output. It loops while more output is pending and fails
 * on truncation, on errors, or on bytes left after the stream.
 */
#include "shell/core/page_files.hpp"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace lindvor::shell {
namespace {

using DecoderPtr = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;

// One whole brotli stream; anything short of a clean end of stream is a failure.
std::optional<Bytes> decompress(std::span<const std::uint8_t> compressed) {
  // Null arguments select the library's default allocator. The unique_ptr destroys the decoder on
  // every return.
  const DecoderPtr decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr),
                           &BrotliDecoderDestroyInstance};
  if (!decoder) return std::nullopt;
  Bytes plain;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  for (;;) {
    std::uint8_t chunk[16384];
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof chunk;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Whatever the step produced is kept before its result is examined.
    plain.insert(plain.end(), chunk, next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // trailing garbage
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

// A linear scan over the records, compared by exact string equality.
std::optional<Bytes> PageFileTable::lookup(std::string_view path) const {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [path](const PageFileRecord& r) { return r.path == path; });
  if (found == records.end()) return std::nullopt;
  return decompress(found->compressed);
}

}  // namespace lindvor::shell
