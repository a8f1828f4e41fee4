// The entry point of the WebKitGTK module (see CMakeLists.txt): the loader in
// web_view_backend.cpp looks it up by this name.
#include "engine/platform/webview/webkit_gtk_backend.h"

extern "C" __attribute__((visibility("default"))) engine::WebViewBackend* TesselCreateWebKitBackend() {
  return new engine::WebKitGtkBackend();
}
