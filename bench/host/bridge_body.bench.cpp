// Decoding a bridge call's JSON body on the main thread. Goal: a body of brackets as
// large as the bridge takes (128 MiB) is refused in well under a second, in time and
// memory that do not grow with the body; accepted bodies cost what a plain parse does.
#include <benchmark/benchmark.h>

#include <string>

#include <sys/resource.h>

#include "shell/core/bridge_transport.hpp"
#include "shell/core/page_origin.hpp"

namespace {

using namespace lindvor::shell;

const std::string launch_key(64, 'k');
const std::string call_url =
    std::string(page_origin) + std::string(invoke_path_prefix) + "plugin%3Afs%7Cwrite_text_file";
const std::string page_url = std::string(page_origin) + "/";

TransportRequest json_call(const Bytes& body) {
  return {call_url,
          page_url,
          {{std::string(invoke_key_header), launch_key}, {"content-type", std::string(json_content_type)}},
          body};
}

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Argument: the body's size in MiB.
void refuse_brackets(benchmark::State& state) {
  const Bytes body(static_cast<std::size_t>(state.range(0)) << 20, '[');
  double growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TransportRequest request = json_call(body);
    const double before = peak_rss_mib();
    state.ResumeTiming();
    const DecodedInvoke decoded = decode_invoke(std::move(request), launch_key);
    state.PauseTiming();
    growth = std::max(growth, peak_rss_mib() - before);
    const auto* error = std::get_if<InvokeError>(&decoded);
    if (error == nullptr || error->text != "invalid JSON in invoke body") state.SkipWithError("not refused");
    state.ResumeTiming();
  }
  state.counters["peak_rss_growth_MiB"] = growth;
}
BENCHMARK(refuse_brackets)->Arg(1)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

void accept(benchmark::State& state, const std::string& text) {
  const Bytes body(text.begin(), text.end());
  for (auto _ : state) {
    const DecodedInvoke decoded = decode_invoke(json_call(body), launch_key);
    if (!std::holds_alternative<InvokeRequest>(decoded)) state.SkipWithError("not accepted");
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// The fallback channel's list of byte values for a 1 MiB file write.
std::string byte_value_list() {
  std::string text = "[";
  for (int i = 0; i < (1 << 20); ++i) text += std::to_string(i * 37 % 256) + ",";
  text.back() = ']';
  return text;
}

BENCHMARK_CAPTURE(accept, fetch_ics_url, std::string(R"({"url":"https://vagtplan.example.dk/feed/roster.ics"})"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(accept, write_fallback_1MiB, byte_value_list())->Unit(benchmark::kMillisecond);

}  // namespace
