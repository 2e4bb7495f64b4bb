// Linked into every program of the ThreadSanitizer build. Debian's Qt is not built with the
// sanitizer, so the hand-overs its mutexes, wait conditions, semaphores and thread joins make
// inside libQt5Core (futexes, and atomics in uninstrumented code) are invisible to it, and code
// correctly guarded by them shows false races. These definitions take the place of Qt's exported
// functions for every caller outside libQt5Core, call the real ones, and announce each hand-over;
// events and queued calls are announced from their posting to their delivery.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

template<typename Function> Function real(const char* name)
{
    void* symbol = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!symbol) {
        std::fprintf(stderr, "QtSyncAnnotations: %s not found in Qt\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

// Qt ends a thread and wakes its joiners inside libQt5Core; finished() is emitted on the ending
// thread before that, so the release is announced there.
const char* const finishAnnounced = "_revuza_tsan_finish";

// A queued signal reaches its receivers inside Qt, out of our sight: every emission is ordered
// before every later delivery of a queued call. Posted events and queued invocations are ordered
// per receiver.
char signalEmitted;

bool eventDelivered(void** data)
{
    __tsan_acquire(data[0]);
    if (static_cast<QEvent*>(data[1])->type() == QEvent::MetaCall)
        __tsan_acquire(&signalEmitted);
    return false;
}

const bool eventHookInstalled = QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);

} // namespace

extern "C" {

// The sanitizer's own annotations, exported by its runtime.
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);

void revuzaMutexLock(QMutex* self) __asm__("_ZN6QMutex4lockEv");
void revuzaMutexLock(QMutex* self)
{
    static const auto next = real<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    next(self);
    __tsan_acquire(self);
}

bool revuzaMutexTryLock(QMutex* self, int timeout) __asm__("_ZN6QMutex7tryLockEi");
bool revuzaMutexTryLock(QMutex* self, int timeout)
{
    static const auto next = real<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = next(self, timeout);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

void revuzaMutexUnlock(QMutex* self) __asm__("_ZN6QMutex6unlockEv");
void revuzaMutexUnlock(QMutex* self)
{
    static const auto next = real<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(self);
    next(self);
}

// The contended path of QBasicMutex's inline lock and unlock (a static QBasicMutex); their
// uncontended path is an atomic in the caller's own, instrumented code.
void revuzaBasicMutexLockInternal(QBasicMutex* self) __asm__("_ZN11QBasicMutex12lockInternalEv");
void revuzaBasicMutexLockInternal(QBasicMutex* self)
{
    static const auto next = real<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    next(self);
    __tsan_acquire(self);
}

bool revuzaBasicMutexLockInternalTimed(QBasicMutex* self, int timeout) __asm__(
    "_ZN11QBasicMutex12lockInternalEi");
bool revuzaBasicMutexLockInternalTimed(QBasicMutex* self, int timeout)
{
    static const auto next = real<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = next(self, timeout);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

void revuzaBasicMutexUnlockInternal(QBasicMutex* self) __asm__("_ZN11QBasicMutex14unlockInternalEv");
void revuzaBasicMutexUnlockInternal(QBasicMutex* self)
{
    static const auto next = real<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(self);
    next(self);
}

// A wait unlocks the mutex and locks it again inside Qt.
bool revuzaWaitConditionWait(QWaitCondition* self, QMutex* mutex, QDeadlineTimer deadline) __asm__(
    "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
bool revuzaWaitConditionWait(QWaitCondition* self, QMutex* mutex, QDeadlineTimer deadline)
{
    static const auto next = real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool woken = next(self, mutex, deadline);
    __tsan_acquire(self);
    __tsan_acquire(mutex);
    return woken;
}

bool revuzaWaitConditionWaitMs(QWaitCondition* self, QMutex* mutex, unsigned long time) __asm__(
    "_ZN14QWaitCondition4waitEP6QMutexm");
bool revuzaWaitConditionWaitMs(QWaitCondition* self, QMutex* mutex, unsigned long time)
{
    static const auto next
        = real<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool woken = next(self, mutex, time);
    __tsan_acquire(self);
    __tsan_acquire(mutex);
    return woken;
}

void revuzaWaitConditionWakeOne(QWaitCondition* self) __asm__("_ZN14QWaitCondition7wakeOneEv");
void revuzaWaitConditionWakeOne(QWaitCondition* self)
{
    static const auto next = real<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(self);
    next(self);
}

void revuzaWaitConditionWakeAll(QWaitCondition* self) __asm__("_ZN14QWaitCondition7wakeAllEv");
void revuzaWaitConditionWakeAll(QWaitCondition* self)
{
    static const auto next = real<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(self);
    next(self);
}

void revuzaSemaphoreAcquire(QSemaphore* self, int n) __asm__("_ZN10QSemaphore7acquireEi");
void revuzaSemaphoreAcquire(QSemaphore* self, int n)
{
    static const auto next = real<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    next(self, n);
    __tsan_acquire(self);
}

bool revuzaSemaphoreTryAcquire(QSemaphore* self, int n) __asm__("_ZN10QSemaphore10tryAcquireEi");
bool revuzaSemaphoreTryAcquire(QSemaphore* self, int n)
{
    static const auto next = real<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = next(self, n);
    if (acquired)
        __tsan_acquire(self);
    return acquired;
}

bool revuzaSemaphoreTryAcquireTimed(QSemaphore* self, int n, int timeout) __asm__(
    "_ZN10QSemaphore10tryAcquireEii");
bool revuzaSemaphoreTryAcquireTimed(QSemaphore* self, int n, int timeout)
{
    static const auto next = real<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = next(self, n, timeout);
    if (acquired)
        __tsan_acquire(self);
    return acquired;
}

void revuzaSemaphoreRelease(QSemaphore* self, int n) __asm__("_ZN10QSemaphore7releaseEi");
void revuzaSemaphoreRelease(QSemaphore* self, int n)
{
    static const auto next = real<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(self);
    next(self, n);
}

void revuzaThreadStart(QThread* self, QThread::Priority priority) __asm__("_ZN7QThread5startENS_8PriorityE");
void revuzaThreadStart(QThread* self, QThread::Priority priority)
{
    static const auto next = real<void (*)(QThread*, QThread::Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (!self->property(finishAnnounced).isValid()) {
        self->setProperty(finishAnnounced, true);
        QObject::connect(
            self, &QThread::finished, self, [self] { __tsan_release(self); }, Qt::DirectConnection);
    }
    next(self, priority);
}

bool revuzaThreadWait(QThread* self, QDeadlineTimer deadline) __asm__("_ZN7QThread4waitE14QDeadlineTimer");
bool revuzaThreadWait(QThread* self, QDeadlineTimer deadline)
{
    static const auto next = real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = next(self, deadline);
    if (ended)
        __tsan_acquire(self);
    return ended;
}

bool revuzaThreadWaitMs(QThread* self, unsigned long time) __asm__("_ZN7QThread4waitEm");
bool revuzaThreadWaitMs(QThread* self, unsigned long time)
{
    static const auto next = real<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = next(self, time);
    if (ended)
        __tsan_acquire(self);
    return ended;
}

void revuzaPostEvent(QObject* receiver, QEvent* event, int priority) __asm__(
    "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void revuzaPostEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto next
        = real<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(receiver);
    next(receiver, event, priority);
}

bool revuzaInvokeMethod(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
    void* result) __asm__("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14Co"
                          "nnectionTypeEPv");
bool revuzaInvokeMethod(
    QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* result)
{
    static const auto next = real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(object);
    // A queued call's slot object is freed by whichever thread lets go of it last; the receiver
    // lets go inside Qt, after the call, out of sight, so a free by the poster on its way out
    // of Qt would seem to race with the call. What the poster does in there is Qt's and ignored
    // anyway; its free is ignored too.
    const bool queued = type == Qt::QueuedConnection
        || (type == Qt::AutoConnection && object->thread() != QThread::currentThread());
    if (!queued)
        return next(object, slot, type, result);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    const bool invoked = next(object, slot, type, result);
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    return invoked;
}

void revuzaActivate(QObject* sender, const QMetaObject* meta, int index, void** arguments) __asm__(
    "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
void revuzaActivate(QObject* sender, const QMetaObject* meta, int index, void** arguments)
{
    static const auto next = real<void (*)(QObject*, const QMetaObject*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&signalEmitted);
    next(sender, meta, index, arguments);
}

// One set of options for every program, so that a test run from ctest alone behaves as in
// scripts/test.sh; TSAN_OPTIONS in the environment still adds to them.
const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" REVUZA_TSAN_SUPPRESSIONS;
}

} // extern "C"
