// The plug-in's two entry points, called by the host at start-up and at shutdown.
#include <memory>

#include "host/ObjectManager.h"
#include "shell/MonitorControl.h"
#include "shell/StepErrors.h"

extern "C" QZ_MONITOR_API void QZLibInitialize() {
    // A monitor that cannot be built (no memory for it, say) is not started: the host runs on
    // without it. A local time that cannot be converted is reported to the host.
    RunStep([] {
        auto monitor = std::make_unique<CMonitorControl>(false);
        monitor->InitializeControl();
        CQZObjectManager::Add(L"CMonitorControl", monitor.get());
        monitor.release();
    });
}

extern "C" QZ_MONITOR_API void QZLibDestroy() {
    RunStep([] {
        CMonitorControl* monitor = static_cast<CMonitorControl*>(CQZObjectManager::Get(L"CMonitorControl"));
        if (!monitor) return;
        // The entry is cleared so that nobody can fetch the freed object (nor destroy it twice).
        CQZObjectManager::Add(L"CMonitorControl", nullptr);
        delete monitor;
    });
}
