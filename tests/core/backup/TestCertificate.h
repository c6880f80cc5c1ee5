#pragma once
// A self-signed certificate for "localhost" / 127.0.0.1 (valid until 2126) and its key, for the
// TLS tests of the loopback mail server. Test material only.

namespace yytest {

const char* const kTestCertPem =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDJzCCAg+gAwIBAgIUVUZFGd/f3DsOwSDh6r3SwHcdkXgwDQYJKoZIhvcNAQEL\n"
    "BQAwFDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNDA4NTgwNVoYDzIxMjYx\n"
    "MTIwMDg1ODA1WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwggEiMA0GCSqGSIb3DQEB\n"
    "AQUAA4IBDwAwggEKAoIBAQCrhplWrKHMF346i+zanF2hjadhEwPN5oz0mB3vJkBk\n"
    "Egck25L5ikra4OBhc//0Tj+ZADdp55jfw52RT35RDP4JfQE0bakTg0Jpf/oo9xG4\n"
    "ehC6D3weIqwleLvncUGl1UuZKF4efGTUO+yQus1lqKOHDGVkjQe04Wum6YVOM5VT\n"
    "r8pn0cY/5tKkvRjqBkwvHPT6vJ0KjcLitKIltYOmb8loluqUUxCnsEQHe8NuRM2I\n"
    "jYua/kT0QOFJPb76C9dSKb0R/mgjAg/YBxxPbKgTzdJheNqQAmIhbMnQuHX7LMd0\n"
    "BK+kx+KbwmRIk24eFgYQch6USlz1PXn0L5SLVZBooedHAgMBAAGjbzBtMB0GA1Ud\n"
    "DgQWBBT2gu6HxWf5vtxbO3X22HTb6OCvODAfBgNVHSMEGDAWgBT2gu6HxWf5vtxb\n"
    "O3X22HTb6OCvODAPBgNVHRMBAf8EBTADAQH/MBoGA1UdEQQTMBGCCWxvY2FsaG9z\n"
    "dIcEfwAAATANBgkqhkiG9w0BAQsFAAOCAQEAm3TAeZrr3PMx4Ao4yazLoZxv6+nG\n"
    "EJyZnKTmAci+Bghl8ZfhjiNqc6NXkT43mq9ti1r3fj1zHTMf9v2KqX1Jq1IqqbX9\n"
    "kQTy09LTAmv3D1o/rCaR8dRfiF4/UOYPuQCqI0mZU7MmfSCOJt5iGCMoI3D4wv1h\n"
    "woUJUpM2QZm/rC3HfMywu+Z24z2c5Q7lin772o2L6NiSSeEedbTNjSleRO+qLfJi\n"
    "o9O/krXum6pzmEGMSe0NC3KBwo0XQMMhw7leyZUD9PQ7KsiWIL+DOyfx8zBukAsy\n"
    "yPxxTpynPXVB07tdZZXj/08uJiDbJt3R+wWAm501DcNeUY4c50dkHbA/8A==\n"
    "-----END CERTIFICATE-----\n";

const char* const kTestKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvAIBADANBgkqhkiG9w0BAQEFAASCBKYwggSiAgEAAoIBAQCrhplWrKHMF346\n"
    "i+zanF2hjadhEwPN5oz0mB3vJkBkEgck25L5ikra4OBhc//0Tj+ZADdp55jfw52R\n"
    "T35RDP4JfQE0bakTg0Jpf/oo9xG4ehC6D3weIqwleLvncUGl1UuZKF4efGTUO+yQ\n"
    "us1lqKOHDGVkjQe04Wum6YVOM5VTr8pn0cY/5tKkvRjqBkwvHPT6vJ0KjcLitKIl\n"
    "tYOmb8loluqUUxCnsEQHe8NuRM2IjYua/kT0QOFJPb76C9dSKb0R/mgjAg/YBxxP\n"
    "bKgTzdJheNqQAmIhbMnQuHX7LMd0BK+kx+KbwmRIk24eFgYQch6USlz1PXn0L5SL\n"
    "VZBooedHAgMBAAECggEAAlDpvrY5Ue0abSqrPAFOXqOUhe/TAdOGoUsoQFFbjRU5\n"
    "hVPQ1CsOO0Vgf/c6hFPqcX86dy4e5NO/ApGmSqNzxdV0WRE9t0jy8kOZDMlFRVei\n"
    "UlRFoGpCJzzOLnJbjX/DT1jnaHFCjmyDSk5u2gChAu5RRr5f58PamcW7BbdfTwcq\n"
    "3k8b6Z4kvcb40ah+5RKUojprDqZl80VbnN40Jh6+9Lh94pW1RP8BKzcPJ52xGvgn\n"
    "J4P3Kh/Te+I48GKDXZOYJzOwgWhGFC3mHeh/RqYUIG/7mqgB1E44eP59likvdKWM\n"
    "1VGm3mNrAxpYoyNnw1M9Lv0PIaOhGPHl/cCuUfDMpQKBgQDrObKqKjSjTjgL+PTm\n"
    "aOTD3N74iXVbuXQRgl9dwOMYCB4Ci8EHlFgjEN+QBJL2oATO2/5sFb/DeM+b6JEd\n"
    "FjXwb5QNnZ0o+l/dWodY5thaLSxHZv6sReR00SJE8fuVz8OKDNYO7QO79o3wMRcp\n"
    "il+d/k00ZjZnq0WCKXzAjcDAowKBgQC6rLEi8QCKUlNJI1rCHs+dwjVMFgz3vGk+\n"
    "ZNykTg37pq5qNkWU01+aQafvHFVo3rTMIgvSOxmkyha9icaCv1epW9qUOhPdFb2P\n"
    "OmU5mh/052DqlqoDqx/ML27toQ1ZsdlxTRXKAB4HE73INypIhvCHa/N+myoRpLkz\n"
    "UUQt1rZVDQKBgAbXTLzqMVG2iqa+fNDeqBiSKeHsjX83a4q+0es2GuSuB8FnMxv3\n"
    "UoDikr3rhCKsELe7ajDWiRc0QkV0hBPme3ccp5+lv9ZbQcJ8SYdqX0xwF+OTuUBl\n"
    "X/mNw4NhzkFTI4q2SNtyRTOIPiSIKPZKUfGUXcZyWo61SnY4oqou9TYlAoGAPABP\n"
    "+2QtgUhO3t5PSL/wicunp+oahvJ3fYeb5+/yzKVZwGfrW5fJTeK2oMOhrFCRGmAD\n"
    "HrLCXlZaktebB+GKwrP0gNpeEhzvzf6+FJK2nNhWLXD5+q3hTZcdd6Hhkaf5tVJK\n"
    "o6AABtRQlu8sVx2QaGbJYDNthThGEvmXCYjPGG0CgYBPiFyzgh0iUKaNQ5swgKxX\n"
    "ankhBDRnHgOXhN3DwcdYGxF0yXADjJyyVqVQltfRxgDWUGgrW/6VMu9QiufB2cX3\n"
    "DJtfWTwc3JRrNKPYTWoBMI14mei/Jh2A4H+L575A+PA0OeEJYZjR95o7mSLBej/C\n"
    "6Asu1/YSPKYpFljY1T955g==\n"
    "-----END PRIVATE KEY-----\n";

} // namespace yytest
