#pragma once
// The core's payload registrars run during static initialisation and live in one translation
// unit; a statically linked program keeps it only when something refers to it, so start-up
// calls this function. Returns true when all eight payload classes are registered.
bool registerPolicyPayloads();
