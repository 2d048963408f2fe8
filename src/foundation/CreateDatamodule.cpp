/*
 * Builds the data modules on a worker thread, Maindatamodule first, and moves each to the
 * application's thread. DatamodulesReady is set after the last one, so a reader that acquires true
 * also sees all the pointers. An exception ends the run early, leaves the flag false and is kept
 * for the waiting side to rethrow.
 */
#include "CreateDatamodule.h"

#include "Maindatamodule.h"
#include "articles/VareDatamodule.h"
#include "customers/KundeDataModule.h"
#include "orders/OrdreDataModule.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/LeverandorDataModule.h"

#include <QCoreApplication>

std::atomic<bool> DatamodulesReady{false};
std::function<void()> TCreateDatamodule::beforeCreate;

TCreateDatamodule::TCreateDatamodule(QObject *parent) : QThread(parent) {}

TCreateDatamodule::~TCreateDatamodule()
{
    // A QThread must not be destroyed while running, and run still uses this object's members.
    wait();
}

void TCreateDatamodule::rethrowCreateError() const
{
    if (FException)
        std::rethrow_exception(FException);
}

void TCreateDatamodule::ReportCreateError(std::exception_ptr e)
{
    FException = e;
    // Stored after FException with release order, so whoever sees failed() return true can read
    // the exception.
    m_failed.store(true, std::memory_order_release);
}

namespace {

// Made on this thread, used on the user-interface thread from now on.
template <typename T> T *make()
{
    auto *m = new T();
    // Qt requires this call from the object's current thread, so it happens here in the worker.
    m->moveToThread(QCoreApplication::instance()->thread());
    return m;
}

} // namespace

void TCreateDatamodule::run()
{
    try {
        if (beforeCreate)
            beforeCreate();
        Maindatamodule = make<TMaindatamodule>();
        OrdreDataModule = make<TOrdreDataModule>();
        KundeDataModule = make<TKundeDataModule>();
        LeverandorDataModule = make<TLeverandorDataModule>();
        BestillingDataModule = make<TBestillingDataModule>();
        VareDatamodule = make<TVareDatamodule>();
        DatamodulesReady.store(true, std::memory_order_release);
    } catch (...) {
        ReportCreateError(std::current_exception());
    }
}

void DestroyDatamodules()
{
    DatamodulesReady.store(false, std::memory_order_release);
    delete VareDatamodule;
    delete BestillingDataModule;
    delete LeverandorDataModule;
    delete KundeDataModule;
    delete OrdreDataModule;
    delete Maindatamodule;
}
