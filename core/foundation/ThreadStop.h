#pragma once
// Ends a thread by its own bound, never by force. QThread::terminate() can cut a thread off
// while it holds a lock or is halfway through changing memory that others go on using, so a
// thread is only ever asked to end (its event loop told to quit, an interruption requested) and
// waited for until a deadline. One that has not ended by then is logged and left running: its
// QThread object stays alive for the rest of the process, since destroying a running QThread
// aborts the process, and what the thread runs ends with the process.
//
// Owners of a thread object use stop() and, when it fails, leave(); finish() does both and
// deletes a thread that stopped. A QThread subclass that stops itself in its own destructor
// calls stopInDestructor() there.

#include <QDeadlineTimer>
#include <QList>

#include <chrono>

class QThread;

namespace HX::ThreadStop {

// Asks the thread to end and waits for it until the deadline. True once it has finished (or when
// it was never started); otherwise logs "[NAME] ... did not stop within ...ms; left running" at
// WARN and returns false: the caller must then keep the object alive (leave()). Never call it
// from the thread itself.
bool stop(QThread& thread, QDeadlineTimer deadline, const char* name);
bool stop(QThread& thread, std::chrono::milliseconds bound, const char* name);

// Keeps a thread object that did not stop for the rest of the process: its QObject parent is
// taken away, so that the parent's end does not delete it, and nothing ever destroys it.
void leave(QThread* thread);

// stop(), then deletes the object when the thread finished, else leave()s it. True when it
// stopped. For an owner that holds the thread by pointer (release a unique_ptr into it).
bool finish(QThread* thread, std::chrono::milliseconds bound, const char* name);

// For a QThread subclass that stops itself in its own destructor: call it first there. Once its
// destructor runs, the object can no longer be left (QThread's destructor follows and aborts the
// process on a running thread) and it must not be forced: a thread that has not finished by the
// deadline is logged at FATAL and the process ends there, with exit code 0 when it was asked
// to stop (a SIGTERM: what is on disk is what a kill would leave) and 1 otherwise. Owners that
// can keep the object should finish() it before they delete it, so that this never comes to it.
void stopInDestructor(QThread& self, std::chrono::milliseconds bound, const char* name);

// The thread objects left so far, oldest first (tests and status).
QList<QThread*> leftThreads();

} // namespace HX::ThreadStop
