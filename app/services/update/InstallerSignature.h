#pragma once
// The Authenticode check of an update's installer before it is started: its signature
// must verify, hold for every byte of the file, chain to a root the machine trusts
// (at its timestamp's time, or now when it has none; without revocation look-ups
// over the network) and come from the publisher of this program.

#include <string>

enum class SignatureCheck {
    kTrusted,      // verified, and signed by the publisher
    kNotSigned,    // no signature, or not a file that can carry one
    kMismatch,     // the signature does not hold for the file as it is
    kUntrusted,    // the certificate is not valid now, or no trusted root issued it
    kOtherSigner,  // a valid signature, by someone else
    kNoPublisher,  // this copy knows no publisher: nothing can be verified
};

// The publisher's certificate, as the SHA-256 of its encoded form in lower-case hex
// (64 digits). The certificate that signed the running program when it is signed,
// else the one given at build time; empty when there is neither.
std::string ProgramPublisher();

// The SHA-256 of the certificate that signed the file (lower-case hex), whatever
// that certificate is worth; empty when the file carries no signature.
std::string SignerOfFile(const std::wstring& path);

// Lower-case 64 hex digits from a thumbprint written with any case, blanks or colons
// between its digits; empty when it is not one.
std::string NormalizeThumbprint(const std::string& text);

// Checks the installer at path against the publisher (as ProgramPublisher gives it).
SignatureCheck CheckInstallerSignature(const std::wstring& path, const std::string& publisher);
