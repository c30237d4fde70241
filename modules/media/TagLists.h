#pragma once

namespace site {

// Makes the module's stand-in for the framework's gst_message_parse_tag the one Qt's GStreamer
// backend calls, so that the tag lists that backend takes are given back. Call before Qt
// Multimedia's backend is loaded; does nothing where the backend is not GStreamer.
void keepTagListsFlat();

} // namespace site
