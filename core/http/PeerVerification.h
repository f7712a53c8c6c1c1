#pragma once
// How strictly a REST client checks the server's TLS certificate.

enum PeerVerification : int {
    // AutoVerifyPeer; a pinned server certificate, when set, is the only accepted CA.
    PeerVerificationAuto = 0,
    PeerVerificationVerify = 1, // VerifyPeer with the default CA certificates
    PeerVerificationQuery = 2,  // QueryPeer: the certificate is requested, not verified
};
