#pragma once
// Feature switches read from the environment on every call.

class FeatureToggle {
public:
    // "CLOUD_IMAGING_ENABLED" is exactly "1" or, ignoring case, "true".
    static bool cloudImagingEnabled();
};
