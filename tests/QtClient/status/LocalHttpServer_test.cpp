// The local HTTP layer's request reader: whole requests, waits for more, refusals.
#include "QtClient/status/LocalHttpServer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalHttpServerParse, RequestsWaitsAndRefusals)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool complete;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"plain GET", "GET /configuration?x=1 HTTP/1.1\r\nHost: a\r\n\r\n", true, 0, ""},
        {"body complete", "PATCH /c HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcdEXTRA", true, 0, "abcd"},
        {"body still coming", "PATCH /c HTTP/1.1\r\nContent-Length: 10\r\n\r\nabcd", false, 0, ""},
        {"headers still coming", "GET / HTTP/1.1\r\nHost:", false, 0, ""},
        {"endless headers", "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'a'), false, 400, ""},
        {"bad request line", "GET /\r\n\r\n", false, 400, ""},
        {"not HTTP", "GET / SPDY/3\r\n\r\n", false, 400, ""},
        {"negative length", "PATCH / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", false, 400, ""},
        {"too long a body", "PATCH / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", false, 413, ""},
        {"chunked", "PATCH / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", false, 400, ""},
        {"header without colon", "GET / HTTP/1.1\r\nBroken\r\n\r\n", false, 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HX::LocalHttpRequest request;
        int status = 0;
        EXPECT_EQ(HX::LocalHttpServer::parseRequest(c.bytes, request, status), c.complete);
        EXPECT_EQ(status, c.status);
        if (c.complete) {
            EXPECT_EQ(request.body, c.body);
        }
    }
    HX::LocalHttpRequest request;
    int status = 0;
    ASSERT_TRUE(HX::LocalHttpServer::parseRequest("GET /configuration?x=1 HTTP/1.1\r\nHOST: a\r\n\r\n", request, status));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/configuration") << "the query is not part of the route";
    EXPECT_EQ(request.headers.value("host"), "a");
}

TEST(LocalHttpServerParse, AnswersCloseTheConnectionAndCountTheirBody)
{
    EXPECT_EQ(HX::LocalHttpServer::serialize(HX::LocalHttpResponse{400, {}, {}}),
              "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(HX::LocalHttpServer::serialize(HX::LocalHttpResponse{200, "text/plain", "OK\n"}),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nConnection: close\r\n\r\nOK\n");
}

} // namespace
