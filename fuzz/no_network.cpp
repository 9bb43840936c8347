// The fuzz targets read files only: a fetch that a reader would start is answered at once as a failed transfer,
// so no target ever touches the network (and the HTTP client, a thread and libcurl, stays out of the build).
#include "platform/net/http.h"

namespace k9::Http {

void Fetch(HttpRequest, std::function<void(HttpResponse)> done) {
  HttpResponse response;
  response.error = "no network in the fuzz build";
  if (done) done(std::move(response));
}

}  // namespace k9::Http
