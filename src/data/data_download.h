#pragma once
// Downloading the data pack in the background.

namespace orvessa {

// Starts the "data-download" thread unless a download is running; true when
// one is running afterwards. Not built yet: this build has no HTTPS agent, so
// it starts nothing and answers false.
bool start_data_download();

}  // namespace orvessa
