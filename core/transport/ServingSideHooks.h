#pragma once
// What a TLS socket asks of the relay's serving side, which sits above the sockets: the
// request functor the listener hands to accepted sockets, and a word when a socket is
// destroyed. The serving side installs both; with nothing installed (a process that never
// serves) there is no functor and nobody to tell. Safe from any thread.

namespace HX {

class HxFunctorBase;

struct ServingSideHooks {
    HxFunctorBase* (*currentFunctor)() = nullptr;
    void (*socketDestroyed)() = nullptr;
};

// Returns the hooks installed before, so a test can put them back.
ServingSideHooks installServingSideHooks(const ServingSideHooks& hooks);

// Null without an installed serving side.
HxFunctorBase* servingSideFunctor();
void notifySocketDestroyed();

} // namespace HX
