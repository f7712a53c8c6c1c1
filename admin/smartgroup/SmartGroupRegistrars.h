#pragma once
// The registrars of the smart-group operators and fields run during static initialisation, in
// this order: the ten expression operators, the ten fields, the two logical operators. They live
// in one translation unit with the registries' storage; a statically linked program keeps that
// unit only when something refers to it, so start-up calls this function.

// Anchors the registrars in the program; does nothing else. Returns true when every operator and
// field is registered.
bool registerSmartGroupKinds();
