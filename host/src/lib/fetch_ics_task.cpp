/*
 * Reads the `url` argument, downloads it with fetch_ics, and turns the outcome into the call's
 * response.
 */
#include "src/lib/fetch_ics_task.hpp"

#include "shell/core/args.hpp"
#include "src/lib/fetch_ics.hpp"

namespace lindvor::host {

shell::InvokeResponse fetch_ics_task(const shell::InvokeRequest& request) {
  const shell::ArgReader args("fetch_ics", request.body);
  auto url = args.required_string("url");
  // When the argument does not read as ok, its error becomes the response and nothing is
  // downloaded.
  if (!url.ok()) return url.error();
  FetchResult result = fetch_ics(url.value());
  if (auto* failure = std::get_if<FetchFailure>(&result)) return shell::InvokeError{std::move(failure->text)};
  return nlohmann::json(std::move(std::get<std::string>(result)));
}

}  // namespace lindvor::host
