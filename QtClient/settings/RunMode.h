#pragma once
// How this daemon process runs, set once by the command line before start-up and read by every
// room. HX::MainController::m_IsImagingMode names the same flag.

namespace HX {

struct RunMode {
    // Imaging mode: the daemon serves an imaging session (legacy status socket, no inventory).
    static inline bool imaging = false;
};

} // namespace HX
