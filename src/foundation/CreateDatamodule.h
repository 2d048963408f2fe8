#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>

// Set (release) by the worker once the six data modules exist; read (acquire) by the
// user-interface thread before it touches any of them.
extern std::atomic<bool> DatamodulesReady;

// Creates the six data modules while the login window is shown. The modules are made
// here and handed to the user-interface thread before the ready flag is set; none of
// them opens a connection or a dataset when it is created.
class TCreateDatamodule : public QThread
{
    Q_OBJECT
public:
    explicit TCreateDatamodule(QObject *parent = nullptr);
    ~TCreateDatamodule() override;

    bool failed() const { return m_failed.load(std::memory_order_acquire); }
    // The kept error of a failed run (rethrows it); nothing when the run succeeded.
    void rethrowCreateError() const;

    // For tests: runs on the worker before the first module is made.
    static std::function<void()> beforeCreate;

protected:
    void run() override;

private:
    void ReportCreateError(std::exception_ptr e);
    std::exception_ptr FException;
    std::atomic<bool> m_failed{false};
};

// Frees the data modules in reverse order of creation, the main data module last.
void DestroyDatamodules();
