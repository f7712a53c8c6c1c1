// Where each request code goes: the server's own endpoint or the connector's current upstream,
// with the "dravikRouting" switch off and on, and the download sub-types of the single-file codes.
#include "QtClient/server/RequestRouting.h"

#include "core/transport/DravikRequest.h"

#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

using HX::client::RequestDestination;
using HX::client::RequestRouting;
using HX::client::RequestRoutingDefs;

constexpr quint32 code(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

constexpr RequestDestination kServer = RequestDestination::Server;
constexpr RequestDestination kRelay = RequestDestination::Dravik;

struct CodeCase {
    const char* name;
    quint32 code;
    RequestDestination routingOff;
};

// Every code the protocol names, and one it does not.
const CodeCase kCodes[] = {
    {"dLAF", code("dLAF"), kRelay}, {"FSpt", code("FSpt"), kRelay}, {"gFIn", code("gFIn"), kRelay},
    {"gFIN", code("gFIN"), kRelay}, {"FSsi", code("FSsi"), kServer}, {"F2BL", code("F2BL"), kServer},
    {"HXIL", code("HXIL"), kServer}, {"HXss", code("HXss"), kServer}, {"HXtk", code("HXtk"), kServer},
    {"ssV2", code("ssV2"), kServer}, {"fsV2", code("fsV2"), kServer}, {"FSil", code("FSil"), kServer},
    {"FKCL", code("FKCL"), kServer}, {"Fsul", code("Fsul"), kServer}, {"HXgr", code("HXgr"), kServer},
    {"HXBg", code("HXBg"), kServer}, {"HXGP", code("HXGP"), kServer}, {"HXwP", code("HXwP"), kServer},
    {"FBSI", code("FBSI"), kServer}, {"FBHB", code("FBHB"), kServer}, {"unknown zzzz", code("zzzz"), kServer},
};

DravikRequest header(quint32 requestCode, char subType = 0)
{
    DravikRequest request;
    request.requestCode = requestCode;
    request.subType = static_cast<quint8>(subType);
    return request;
}

TEST(RequestRouting, EveryCodeByTheSwitch)
{
    RequestRouting routing;
    for (const CodeCase& c : kCodes) {
        SCOPED_TRACE(c.name);
        routing.dravikRoutingActive(false);
        EXPECT_EQ(routing.destination(header(c.code)), c.routingOff);
        EXPECT_EQ(routing.destination(c.code), c.routingOff);
        routing.dravikRoutingActive(true);
        EXPECT_EQ(routing.destination(header(c.code)), kRelay) << "with routing on everything goes to the relay";
        EXPECT_EQ(routing.destination(c.code), kRelay);
    }
}

TEST(RequestRouting, SingleFileDownloadsBySubType)
{
    struct Case {
        char subType;
        RequestDestination routingOff;
    };
    // Manifests ('I', 'M', 'S') are the server's; fileset data may come from a relay.
    const Case cases[] = {{'D', kRelay}, {'F', kRelay}, {'R', kRelay}, {'I', kServer},
                          {'M', kServer}, {'S', kServer}, {'P', kRelay}, {'\0', kRelay}};
    RequestRouting routing;
    for (quint32 downloadCode : {code("dlFi"), code("dlFI")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("sub-type ") + c.subType);
            routing.dravikRoutingActive(false);
            EXPECT_EQ(routing.destination(header(downloadCode, c.subType)), c.routingOff);
            EXPECT_EQ(routing.destination(downloadCode, c.subType), c.routingOff);
            routing.dravikRoutingActive(true);
            EXPECT_EQ(routing.destination(header(downloadCode, c.subType)), kRelay);
        }
    }
    // Outside the single-file set the sub-type does not count.
    routing.dravikRoutingActive(false);
    EXPECT_EQ(routing.destination(code("HXtk"), 'D'), kServer);
    EXPECT_EQ(routing.destination(header(code("dLAF"), 'M')), kRelay);
}

TEST(RequestRouting, DefinitionsAreDisjointAndTheCheckFindsAnOverlap)
{
    const RequestRoutingDefs& defs = RequestRouting::defs_();
    EXPECT_TRUE(defs.validate());
    EXPECT_EQ(defs.relayCapable.size() + defs.serverOnly.size() + defs.singleFile.size()
                  + defs.relayAdministration.size(),
              22u);
    EXPECT_EQ(&defs, &RequestRouting::defs_()) << "one process-wide set";

    RequestRoutingDefs overlapping = defs;
    overlapping.relayAdministration.insert(code("HXtk"));
    EXPECT_FALSE(overlapping.validate());
    RequestRoutingDefs lastSets = defs;
    lastSets.singleFile.insert(code("FBSI"));
    EXPECT_FALSE(lastSets.validate()) << "the last set is walked too";
}

TEST(RequestRouting, SwitchChangesAreLoggedOnce)
{
    hxtest::LogFile log(10);
    RequestRouting routing;
    EXPECT_EQ(routing.defaultDestination(), kServer);
    routing.dravikRoutingActive(false);
    routing.dravikRoutingActive(true);
    routing.dravikRoutingActive(true);
    EXPECT_EQ(routing.defaultDestination(), kRelay);
    routing.dravikRoutingActive(false);
    EXPECT_EQ(log.containing(QStringLiteral("RequestRouting: ")),
              QStringList({QStringLiteral("INFO RequestRouting: dravikRoutingActive=0 defaultDestination=server"),
                           QStringLiteral("INFO RequestRouting: dravikRoutingActive=1 defaultDestination=dravik"),
                           QStringLiteral("INFO RequestRouting: dravikRoutingActive=0 defaultDestination=server")}));
}

TEST(RequestRouting, DestinationTexts)
{
    EXPECT_EQ(toArg(kRelay), QStringLiteral("dravik"));
    EXPECT_EQ(toArg(kServer), QStringLiteral("server"));
    EXPECT_EQ(toArg(static_cast<RequestDestination>(7)), QString());
}

} // namespace
