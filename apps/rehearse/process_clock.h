#pragma once
// Seconds since this process started, counted from the kernel's start time of the process
// where it tells it (Linux), so that start-up figures include loading the libraries;
// elsewhere from the first call.
namespace rehearse {

double secondsSinceProcessStart();

}  // namespace rehearse
