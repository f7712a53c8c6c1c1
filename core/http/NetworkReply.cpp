#include "core/http/NetworkReply.h"

QString NetworkReply::errorMessage() const
{
    if (errorDetail.isEmpty())
        return errorString;
    return errorString + QStringLiteral(": ") + errorDetail;
}
