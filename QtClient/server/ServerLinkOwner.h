#pragma once
// What a server connection asks of the room that owns it, for the questions that need an
// answer: the policy manager it holds, its blocker script, the model number a tickle carries,
// what a status report carries beside the status, and the revisions' container files. The
// catalog implements it and hands it to the connection it makes (Catalog.cpp); a connection made
// without one (tests) has no policy manager and is never blocked, sends model 0, reports no
// install type, scripts or default selection, reads no container and fetches none (13, "cannot
// be had now"). The one-way calls are ServerConnection's signals, connected by the owner.
// Main thread, like the connection.

#include "QtClient/server/RevisionDownload.h"

#include <QByteArray>

#include <optional>

class PolicyManager;

namespace HX {

class ServerConnection;

class ServerLinkOwner {
public:
    virtual ~ServerLinkOwner() = default;

    // Called once from the connection's constructor: the device policy it holds, made as the
    // connection's child, so that the connection owns it (and deletes it). Null: none.
    virtual PolicyManager* makePolicyManager(ServerConnection& connection) = 0;
    // Runs the policy's blocker script; true when it blocks the client.
    virtual bool runBlockerScript(PolicyManager& policies, bool withoutCache) = 0;

    // The model number the owner holds; a tickle carries it.
    virtual int checkInModelNumber() const = 0;
    // What the status report of the revision carries beside its status.
    virtual RevisionReport revisionReport(uint revisionId) const = 0;
    // The properties of a container file on disk; nothing when it cannot be read.
    virtual std::optional<QByteArray> containerProperties(uint revisionId, uint version) = 0;
    // Fetches a container file: 0 when it is there afterwards, 13 when it cannot be had now.
    virtual int fetchContainer(uint revisionId, uint version) = 0;
};

} // namespace HX
