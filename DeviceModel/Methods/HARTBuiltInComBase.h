// The built-ins that send HART commands: one object per call, which runs the attempt protocol with
// its retries on itself.
#pragma once

#include "DeviceModel/CommandIdentifier.h"
#include "DeviceModel/HARTStatus.h"

#include <functional>

class CHARTBuiltInMasks;
class IHARTCommunication;
class IIdentificationService;

class CBuiltinComBase {
public:
    virtual ~CBuiltinComBase() = default;
    // One attempt; the result is 0 whenever it returns.
    virtual void Execute() = 0;
    LONG GetResult() const { return m_result; }

protected:
    LONG m_result = 0;
};

// Lives for one built-in call on the thread that runs the method; nothing is owned.
class CHARTBuiltInComBase : public CBuiltinComBase {
public:
    CHARTBuiltInComBase(IHARTCommunication* communication, IIdentificationService* identification,
                        CHARTBuiltInMasks& masks, const std::function<void(DWORD)>& pause);

    // The attempt protocol: the limit, the checks before the exchange, then the guarded work, whose
    // every failure leaves as CBuiltInAbortException code 5 with the failure's description.
    void Execute() override;

protected:
    // Before the guard (get_more_status checks the device here).
    virtual void BeforeAttempt() {}
    // The exchange of one attempt; returns after a retry has run the whole built-in again.
    virtual void Attempt(IHARTCommunication& communication) = 0;

    // Throws code 2 when the reply matches an abort mask.
    void CheckAbort(const CHARTStatus& status) const;
    // True after a retry (a nested attempt) when the reply matches a retry mask.
    bool CheckRetry(const CHARTStatus& status);
    // The command 48 follow-up of a reply with more status available; true after a retry.
    bool FollowMoreStatus(IHARTCommunication& communication);
    // The xmtr masks on a command 48 reply's device status; true after a retry.
    bool CheckXmtrStatus(const CHARTStatus& status);
    void Retry();

    static void WriteStatus(BYTE* bytes, const CHARTStatus& status);

    IHARTCommunication* m_pCommunication;
    IIdentificationService* m_pIdentification;
    CHARTBuiltInMasks& m_masks;
    const std::function<void(DWORD)>& m_pause;
    ULONG m_attempts = 0;
};

class CBuiltInSend : public CHARTBuiltInComBase {
public:
    CBuiltInSend(IHARTCommunication* communication, IIdentificationService* identification,
                 CHARTBuiltInMasks& masks, const std::function<void(DWORD)>& pause,
                 const CCommandIdentifier& command, BYTE* status)
        : CHARTBuiltInComBase(communication, identification, masks, pause), m_pStatus(status),
          m_command(command) {}

protected:
    void Attempt(IHARTCommunication& communication) override;

private:
    BYTE* m_pStatus;
    CCommandIdentifier m_command;
};

class CBuiltInSendCommand : public CHARTBuiltInComBase {
public:
    CBuiltInSendCommand(IHARTCommunication* communication, IIdentificationService* identification,
                        CHARTBuiltInMasks& masks, const std::function<void(DWORD)>& pause,
                        const CCommandIdentifier& command)
        : CHARTBuiltInComBase(communication, identification, masks, pause), m_command(command) {}

protected:
    void Attempt(IHARTCommunication& communication) override;

private:
    CCommandIdentifier m_command;
};

class CBuiltInGetMoreStatus : public CHARTBuiltInComBase {
public:
    static constexpr size_t MORE_STATUS_BYTES = 25;

    CBuiltInGetMoreStatus(IHARTCommunication* communication, IIdentificationService* identification,
                          CHARTBuiltInMasks& masks, const std::function<void(DWORD)>& pause, BYTE* status,
                          BYTE* moreStatus)
        : CHARTBuiltInComBase(communication, identification, masks, pause), m_pStatus(status),
          m_pMoreStatus(moreStatus) {}

protected:
    void BeforeAttempt() override;
    void Attempt(IHARTCommunication& communication) override;

private:
    BYTE* m_pStatus;
    BYTE* m_pMoreStatus;
};
