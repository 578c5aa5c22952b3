// InstallerSignature: the Authenticode check of an update's installer and the
// publisher it must come from.
#include "services/update/InstallerSignature.h"

#include <windows.h>
// clang-format off
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

#include <vector>

#include "services/update/PackageCheck.h"

namespace {

std::string CertificateSha256(PCCERT_CONTEXT certificate)
{
    if (!certificate) return std::string();
    return BytesSha256(certificate->pbCertEncoded, certificate->cbCertEncoded);
}

// What a failed WinVerifyTrust says about the file.
SignatureCheck OfStatus(LONG status)
{
    switch (static_cast<DWORD>(status)) {
        case static_cast<DWORD>(TRUST_E_NOSIGNATURE):
        case static_cast<DWORD>(TRUST_E_SUBJECT_FORM_UNKNOWN):
        case static_cast<DWORD>(TRUST_E_PROVIDER_UNKNOWN): return SignatureCheck::kNotSigned;
        case static_cast<DWORD>(TRUST_E_CERT_SIGNATURE):
        case static_cast<DWORD>(TRUST_E_TIME_STAMP): return SignatureCheck::kUntrusted;
        default: break;
    }
    // The certificate errors (CERT_E_*: expired, untrusted root, broken chain, wrong
    // usage, explicitly distrusted); everything else is a signature that does not hold.
    if ((static_cast<DWORD>(status) & 0xFFFFFF00u) == 0x800B0100u)
        return SignatureCheck::kUntrusted;
    return SignatureCheck::kMismatch;
}

// A verified signature: its chain must be whole, end in a trusted root and be valid
// at the signing time (the time WinVerifyTrust built it for), and its leaf must be
// the publisher's. The chain is judged here too: some systems' WinVerifyTrust
// reports success for a chain that does not end in a trusted root or whose
// certificate has expired.
SignatureCheck Judge(HANDLE state, const std::string& publisher)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    const CERT_CHAIN_CONTEXT* chain = signer ? signer->pChainContext : nullptr;
    if (!chain || chain->cChain == 0 || chain->rgpChain[0]->cElement == 0)
        return SignatureCheck::kUntrusted;
    // Revocation is not looked up (no network wait that can hang): its status is moot.
    const DWORD moot = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
    if (chain->TrustStatus.dwErrorStatus & ~moot) return SignatureCheck::kUntrusted;
    CERT_CHAIN_POLICY_PARA para = {};
    para.cbSize = sizeof(para);
    para.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    CERT_CHAIN_POLICY_STATUS policy = {};
    policy.cbSize = sizeof(policy);
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &para, &policy) ||
        policy.dwError != 0)
        return SignatureCheck::kUntrusted;
    const PCCERT_CONTEXT leaf = chain->rgpChain[0]->rgpElement[0]->pCertContext;
    return CertificateSha256(leaf) == publisher ? SignatureCheck::kTrusted
                                                : SignatureCheck::kOtherSigner;
}

std::wstring ProgramPath()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) return std::wstring(path.data(), length);
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string NormalizeThumbprint(const std::string& text)
{
    std::string hex;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '\t') continue;
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::string();
        hex += c;
    }
    return hex.size() == 64 ? hex : std::string();
}

std::string SignerOfFile(const std::wstring& path)
{
    DWORD encoding = 0, content = 0, format = 0;
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(),
                          CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_BINARY,
                          0, &encoding, &content, &format, &store, &message, nullptr))
        return std::string();
    std::string thumbprint;
    DWORD size = 0;
    if (CryptMsgGetParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size) && size > 0) {
        std::vector<BYTE> info(size);
        if (CryptMsgGetParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size)) {
            PCCERT_CONTEXT signer =
                CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                           CERT_FIND_SUBJECT_CERT, info.data(), nullptr);
            thumbprint = CertificateSha256(signer);
            if (signer) CertFreeCertificateContext(signer);
        }
    }
    CryptMsgClose(message);
    CertCloseStore(store, 0);
    return thumbprint;
}

std::string ProgramPublisher()
{
    const std::wstring program = ProgramPath();
    std::string publisher = program.empty() ? std::string() : SignerOfFile(program);
    if (!publisher.empty()) return publisher;
#ifdef KESTROVA_PUBLISHER_SHA256
    return NormalizeThumbprint(KESTROVA_PUBLISHER_SHA256);
#else
    return std::string();
#endif
}

SignatureCheck CheckInstallerSignature(const std::wstring& path, const std::string& publisher)
{
    const std::string wanted = NormalizeThumbprint(publisher);
    if (wanted.empty()) return SignatureCheck::kNoPublisher;
    // A signature without a timestamp must be judged at the present time. Wine's
    // WinVerifyTrust judges it at the file's time instead, which whoever made the
    // package chose (a zip entry's date): the file is given the present time first.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const bool dated = SetFileTime(file, &now, &now, &now) != FALSE;
        CloseHandle(file);
        if (!dated) return SignatureCheck::kUntrusted;
    }
    WINTRUST_FILE_INFO info = {};
    info.cbStruct = sizeof(info);
    info.pcwszFilePath = path.c_str();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // The whole chain, without revocation look-ups and without fetching anything
    // over the network: nothing here waits for a server.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &info;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const LONG status = WinVerifyTrust(noWindow, &action, &data);
    const SignatureCheck result =
        status == ERROR_SUCCESS ? Judge(data.hWVTStateData, wanted) : OfStatus(status);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &data);
    return result;
}
