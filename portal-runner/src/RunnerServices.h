#pragma once
// The platform services the runner's parts work with, made once by the entry (or by a test,
// with fakes) and outliving every part. None is owned here.

#include "portal-runner/platform/DistributedNotifications.h"
#include "portal-runner/platform/KioskApplication.h"
#include "portal-runner/platform/SessionMonitor.h"
#include "portal-runner/platform/UserDefaults.h"
#include "portal-runner/platform/WindowServer.h"
#include "portal-runner/platform/Workspace.h"

#include "portal/src/channels/MethodChannelMessenger.h"

struct RunnerServices {
    MethodChannelMessenger& messenger;
    Kiosk::KioskApplication& application;
    Kiosk::Workspace& workspace;
    Kiosk::WindowServer& windowServer;
    Kiosk::DistributedNotifications& distributedNotifications;
    Kiosk::SessionMonitor& sessionMonitor;
    Kiosk::UserDefaults& userDefaults;
};
