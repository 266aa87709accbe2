"""An in-memory stand-in for the Velmora service, for end-to-end tests of velm."""
