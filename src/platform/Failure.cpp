/*
 * Prefers a Failure's own QString; other exceptions' what() is decoded as local 8-bit text.
 */
#include "platform/Failure.h"

namespace site {

QString describe(const std::exception &e)
{
    if (auto *f = dynamic_cast<const Failure *>(&e)) return f->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace site
