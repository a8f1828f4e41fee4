/*
 * Hands each certificate problem the HTTP client reports to ValidateServerCertificate as a
 * one-entry chain, and the returned bool says whether to accept it.
 */
#include "game/signin/certificate_handler.h"

#include "engine/core/log.h"
#include "engine/net/http_client.h"

namespace {
bool g_installed = false;
}

void CertificateHandler::Initialize() {
  if (g_installed) return;
  g_installed = true;
  engine::HttpClient::SetCertificateCheck([](const engine::HttpClient::CertificateProblem& problem) {
    X509ChainStatus status;
    status.RevocationStatusUnknown = problem.revocationUnknown;
    status.Code = problem.code;
    status.Information = problem.text;
    // The flag is fixed to chain errors, so on this path the mask test passes and the revocation
    // flag alone decides.
    return ValidateServerCertificate(nullptr, problem.subject, {status},
                                     int(SslPolicyErrors::RemoteCertificateChainErrors));
  });
}

bool CertificateHandler::IsInitialized() { return g_installed; }

bool CertificateHandler::ValidateServerCertificate(const void*, const std::string& certificateSubject,
                                                   const std::vector<X509ChainStatus>& chain, int policyErrors) {
  if (policyErrors == int(SslPolicyErrors::None)) return true;
  // Any bit besides chain errors refuses: 4 leaves 0 and goes on to the chain, while 6 (a name
  // mismatch plus chain errors) leaves 2.
  if ((policyErrors & ~int(SslPolicyErrors::RemoteCertificateChainErrors)) != 0) {
    engine::LogWarning("CertificateHandler: refused " + certificateSubject + ": no certificate or a name mismatch");
    return false;
  }
  for (const X509ChainStatus& status : chain) {
    if (status.RevocationStatusUnknown) continue;
    engine::LogWarning("CertificateHandler: refused " + certificateSubject + ": " + status.Information);
    return false;
  }
  return true;
}
