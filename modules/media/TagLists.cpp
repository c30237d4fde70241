// Qt Multimedia 6.4's GStreamer player reads the tags of every tag message the framework posts
// (gst_message_parse_tag, which hands out a reference) and never gives the list back: a few
// lists, some kilobytes, for every title played, for as long as the program runs. This module
// puts its own gst_message_parse_tag in front of the framework's (see keepTagListsFlat()): a
// list handed to Qt's player is given back once the player's message handler is done with it.
// Every other caller gets the framework's function unchanged.
#include "TagLists.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <cstring>
#include <dlfcn.h>

namespace {

void *framework(const char *name)
{
    void *library = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}

// Whether the code at this address is Qt Multimedia's GStreamer backend.
bool fromQtBackend(const void *address)
{
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname &&
           std::strstr(info.dli_fname, "gstreamermediaplugin") != nullptr;
}

thread_local void *t_pending = nullptr;

} // namespace

// The framework's signature: GstMessage *, GstTagList **.
extern "C" __attribute__((visibility("default"))) void gst_message_parse_tag(void *message,
                                                                             void **tagList)
{
    using Parse = void (*)(void *, void **);
    using Unref = void (*)(void *);
    static const auto parse = reinterpret_cast<Parse>(framework("gst_message_parse_tag"));
    static const auto unref = reinterpret_cast<Unref>(framework("gst_mini_object_unref"));
    parse(message, tagList);
    if (!unref || !tagList || !*tagList || !fromQtBackend(__builtin_return_address(0))) return;
    void *list = *tagList;
    // The player reads the list in the handler that called here, on a thread with an event
    // loop: the list goes back once that handler has returned. Without a loop, at this thread's
    // next list.
    if (QAbstractEventDispatcher::instance()) {
        QTimer::singleShot(0, [list] { unref(list); });
    } else {
        if (t_pending) unref(t_pending);
        t_pending = list;
    }
}

namespace site {

void keepTagListsFlat()
{
    // The module is loaded with its symbols private to it; made visible to all, its one exported
    // function stands before the framework's for Qt's backend, which is loaded after this.
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void *>(&keepTagListsFlat), &self) && self.dli_fname)
        dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

} // namespace site

#else

namespace site {

void keepTagListsFlat() {}

} // namespace site

#endif
