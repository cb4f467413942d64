#pragma once

#include "protocol/request_frame.h"

#include <QByteArray>

// The master's check of a reply. The answer and the exception are found by
// the window's own frame check (protocol/reply_frame.h); the master adds what
// a master left alone on a bus needs: telling a whole frame that answers
// something else from bytes still on the way.

enum class ReplyVerdict {
    Incomplete,  // no whole reply yet: wait for more bytes
    Answer,      // the reply the request asked for
    Exception,   // the device refused the request (a Modbus exception reply)
    Mismatch,    // a whole reply with a good CRC that does not answer this request
};

struct ReplyScan {
    ReplyVerdict verdict = ReplyVerdict::Incomplete;
    QByteArray frame;  // the reply found, CRC included; empty while incomplete
};

// Looks for the reply to `request` in the bytes received since it was sent.
// Bytes ahead of the reply's start (noise on the line) are passed over: a
// reply starts where the request's address and function (or its exception
// form) begin a frame whose CRC holds.
ReplyScan scanReply(const RequestFrame& request, const QByteArray& received);

// The exception code of an exception reply, and what the code means.
int exceptionCode(const QByteArray& exceptionFrame);
QString exceptionMeaning(int code);
